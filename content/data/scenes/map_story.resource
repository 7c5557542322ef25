<?xml version="1.0" encoding="UTF-8"?>
<!-- The story's words on the level map. What the map says when a closed location is clicked: the
     assistant's bubble ("common") and the arrow over the research lab's button ("build_button_arrow", shown
     at the object marked "research_lab"), which the main script adds to the story's forms. And the bubbles
     of the characters the global panel shows: a character in one of the panel's first three places speaks
     through the form named with "_r", placed at its place's "dialog_helper" below the panel's right half,
     Ada's tail pointing up at her; the other bubbles point at nothing. -->
<scenes>
  <resource name="common" type="scene_resource">
    <geometry name="back" model="bubble_wide" motion="fade" local="1 0 0 0 1 0 0 0 1 512 540 -20" color="0 1 1 1">
      <add_motion name="appear" first="0" last="10" length="0.2"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
      <text name="message" model="box_bubble_wide" font_id="0" alignment="cc" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 0 20 -1"/>
    </geometry>
  </resource>

  <resource name="build_button_arrow" type="scene_resource">
    <geometry name="ring" model="glow" motion="pulse" local="1.3 0 0 0 1.3 0 0 0 1 0 0 -4">
      <add_motion name="working" first="0" last="20" length="1.2" loop="1"/>
    </geometry>
  </resource>

  <resource name="bubble_message_r" type="scene_resource">
    <geometry name="back" model="bubble_up" motion="fade" local="1 0 0 0 1 0 0 0 1 -150 -60 0" color="0 1 1 1">
      <add_motion name="appear" first="0" last="10" length="0.2"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
      <text name="message" model="box_bubble" font_id="0" alignment="cc" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 0 -22 -1"/>
      <!-- Aimed at the object the request asks for while the story waits for its click. -->
      <object name="pointer" visible="0">
        <geometry name="shaft" model="pointer_shaft"/>
        <geometry name="head" model="pointer_head"/>
      </object>
    </geometry>
  </resource>

  <!-- Tom's place in the panel stands above the map's "Menu" button: a tail up at him would point at the
       button, so his bubble has none. -->
  <resource name="bubble_tom_r" type="scene_resource">
    <geometry name="back" model="bubble" motion="fade" local="1 0 0 0 1 0 0 0 1 -150 -60 0" color="0 1 1 1">
      <add_motion name="appear" first="0" last="10" length="0.2"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
      <text name="message" model="box_bubble" font_id="0" alignment="cc" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 0 22 -1"/>
      <!-- Aimed at the object the request asks for while the story waits for its click. -->
      <object name="pointer" visible="0">
        <geometry name="shaft" model="pointer_shaft"/>
        <geometry name="head" model="pointer_head"/>
      </object>
    </geometry>
  </resource>
</scenes>
