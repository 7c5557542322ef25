<?xml version="1.0" encoding="UTF-8"?>
<!-- Story windows. A dialog's scene is named like the dialog in "strings"; its characters are direct
     children named like the dialog's speakers, fading in with "show" and out with "hide", each speaking
     through its child "text". A document is a page "back" with its button "back/ok". A bubble is a
     "back" with its "message" and, for a question, the answer buttons "b_1", "b_2", ... Quest scripts
     show bubbles and forms by scene name and place forms at the map's objects tagged with a "marker". -->
<scenes>
  <resource name="dialog_welcome" type="scene_resource">
    <geometry name="shade" model="shade_quad" motion="shade" local="1 0 0 0 1 0 0 0 1 512 384 -10" color="0 0 0 0">
      <add_motion name="appear" first="0" last="10" length="0.3"/>
      <add_motion name="disappear" first="20" last="30" length="0.3"/>
    </geometry>
    <geometry name="panel" model="panel_dialog" motion="fade" local="1 0 0 0 1 0 0 0 1 512 140 -20" color="0 1 1 1">
      <add_motion name="start" first="0" last="10" length="0.3"/>
      <add_motion name="disappear" first="20" last="30" length="0.3"/>
    </geometry>
    <geometry name="ada" model="portrait_ada" motion="fade" local="1 0 0 0 1 0 0 0 1 200 300 -22" color="0 1 1 1">
      <add_motion name="show" first="0" last="10" length="0.3"/>
      <add_motion name="hide" first="20" last="30" length="0.3"/>
      <text name="text" model="box_speech" font_id="0" alignment="lc" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 380 -160 -1"/>
    </geometry>
    <geometry name="tom" model="portrait_tom" motion="fade" local="1 0 0 0 1 0 0 0 1 824 300 -22" color="0 1 1 1">
      <add_motion name="show" first="0" last="10" length="0.3"/>
      <add_motion name="hide" first="20" last="30" length="0.3"/>
      <text name="text" model="box_speech" font_id="0" alignment="lc" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 -382 -160 -1"/>
    </geometry>
  </resource>

  <resource name="document_welcome" type="scene_resource">
    <geometry name="shade" model="shade_quad" motion="shade" local="1 0 0 0 1 0 0 0 1 512 384 -10" color="0 0 0 0">
      <add_motion name="appear" first="0" last="10" length="0.3"/>
      <add_motion name="disappear" first="20" last="30" length="0.3"/>
    </geometry>
    <geometry name="back" model="document_page" motion="pop_centre" local="1 0 0 0 1 0 0 0 1 512 384 -20">
      <add_motion name="appear" first="0" last="10" length="0.3"/>
      <add_motion name="disappear" first="20" last="30" length="0.3"/>
      <text name="title" model="box_title" font_id="1" alignment="cc" text_id="document_welcome_title"
            color="1 0.54 0.43 0.23" local="1 0 0 0 1 0 0 0 1 0 200 -1"/>
      <text name="text" model="box_page" font_id="0" alignment="cc" text_id="document_welcome_text"
            color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 0 -1"/>
      <button name="ok" model="button" local="1 0 0 0 1 0 0 0 1 0 -195 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_ok" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
    </geometry>
  </resource>

  <resource name="bubble_message" type="scene_resource">
    <geometry name="back" model="bubble" motion="fade" local="1 0 0 0 1 0 0 0 1 512 560 -20" color="0 1 1 1">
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

  <resource name="bubble_question" type="scene_resource">
    <geometry name="back" model="bubble" motion="fade" local="1 0 0 0 1 0 0 0 1 512 560 -20" color="0 1 1 1">
      <add_motion name="appear" first="0" last="10" length="0.2"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
      <text name="message" model="box_bubble" font_id="0" alignment="cc" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 0 44 -1"/>
      <button name="b_1" model="button" local="1 0 0 0 1 0 0 0 1 -100 -12 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_yes" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
      <button name="b_2" model="button" local="1 0 0 0 1 0 0 0 1 100 -12 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_no" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
    </geometry>
  </resource>

  <!-- Tom's speech bubble, beside his boat on the map. -->
  <resource name="bubble_tom" type="scene_resource">
    <geometry name="back" model="bubble" motion="fade" local="1 0 0 0 1 0 0 0 1 650 420 -20" color="0 1 1 1">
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

  <!-- What a quest puts over the object it wants clicked ("show_form" at a "marker"): a swelling glow and
       ring behind it and an arrow bouncing down onto it. -->
  <resource name="form_marker" type="scene_resource">
    <geometry name="ring" model="glow" motion="beacon_glow" local="2.2 0 0 0 2.2 0 0 0 1 0 0 0">
      <add_motion name="working" first="0" last="20" length="1" loop="1"/>
    </geometry>
    <geometry name="rim" model="marker_ring" motion="beacon" local="1 0 0 0 1 0 0 0 1 0 0 0">
      <add_motion name="working" first="0" last="20" length="1" loop="1"/>
    </geometry>
    <object name="over" local="1 0 0 0 1 0 0 0 1 0 48 0">
      <geometry name="arrow" model="marker_arrow" motion="bounce" local="1 0 0 0 1 0 0 0 1 0 0 -6">
        <add_motion name="working" first="0" last="20" length="0.8" loop="1"/>
      </geometry>
    </object>
  </resource>
</scenes>
