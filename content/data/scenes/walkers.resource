<?xml version="1.0" encoding="UTF-8"?>
<!-- The walkers of a level. A passer-by ("human_1".."human_5") holds its figure "parent" with one
     child per walking direction ("up", "left", "right", "down") and "stand" for its pauses; each bobs through
     its clip "move" once per step, and the walker chooses again at the end of every step. A worker ("worker")
     is one figure (the road set "roads" is in roads.resource). "island_notice" is the note a level script shows with
     "display_dlg"; its "back/close" button closes it. -->
<scenes>
  <resource name="human_1" type="scene_resource">
    <object name="parent">
      <geometry name="up" model="walker_human_1" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
      <geometry name="left" model="walker_human_1" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
      <geometry name="right" model="walker_human_1" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
      <geometry name="down" model="walker_human_1" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
      <geometry name="stand" model="walker_human_1" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
    </object>
  </resource>

  <resource name="human_2" type="scene_resource">
    <object name="parent">
      <geometry name="up" model="walker_human_2" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
      <geometry name="left" model="walker_human_2" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
      <geometry name="right" model="walker_human_2" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
      <geometry name="down" model="walker_human_2" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
      <geometry name="stand" model="walker_human_2" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
    </object>
  </resource>

  <resource name="human_3" type="scene_resource">
    <object name="parent">
      <geometry name="up" model="walker_human_3" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
      <geometry name="left" model="walker_human_3" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
      <geometry name="right" model="walker_human_3" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
      <geometry name="down" model="walker_human_3" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
      <geometry name="stand" model="walker_human_3" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
    </object>
  </resource>

  <resource name="human_4" type="scene_resource">
    <object name="parent">
      <geometry name="up" model="walker_human_4" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
      <geometry name="left" model="walker_human_4" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
      <geometry name="right" model="walker_human_4" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
      <geometry name="down" model="walker_human_4" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
      <geometry name="stand" model="walker_human_4" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
    </object>
  </resource>

  <resource name="human_5" type="scene_resource">
    <object name="parent">
      <geometry name="up" model="walker_human_5" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
      <geometry name="left" model="walker_human_5" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
      <geometry name="right" model="walker_human_5" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
      <geometry name="down" model="walker_human_5" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
      <geometry name="stand" model="walker_human_5" motion="walk_bob">
        <add_motion name="move" first="0" last="10" length="0.5"/>
      </geometry>
    </object>
  </resource>

  <resource name="worker" type="scene_resource">
    <geometry name="figure" model="walker_worker" motion="walk_bob">
      <add_motion name="move" first="0" last="10" length="0.4" loop="1"/>
    </geometry>
  </resource>

  <resource name="island_notice" type="scene_resource">
    <geometry name="shade" model="shade_quad" motion="shade" local="1 0 0 0 1 0 0 0 1 512 384 -35" color="0 0 0 0">
      <add_motion name="appear" first="0" last="10" length="0.2"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
    </geometry>
    <geometry name="back" model="panel_small" motion="pop_centre_top" local="1 0 0 0 1 0 0 0 1 512 384 -40">
      <add_motion name="appear" first="0" last="10" length="0.25"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
      <text name="title" model="box_title" font_id="1" alignment="cc" text_id="notice_title" local="1 0 0 0 1 0 0 0 1 0 92 -1"/>
      <text name="text" model="box_message" font_id="0" alignment="cc" text_id="notice_roads" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 0 10 -1"/>
      <button name="close" model="button" local="1 0 0 0 1 0 0 0 1 0 -78 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_ok" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
    </geometry>
  </resource>
</scenes>
