<?xml version="1.0" encoding="UTF-8"?>
<!-- The walkers and the roads of a level. A passer-by ("human_1".."human_5") holds its figure "parent" with one
     child per walking direction ("up", "left", "right", "down") and "stand" for its pauses; each bobs through
     its clip "move" once per step, and the walker chooses again at the end of every step. A worker ("worker")
     is one figure. The road set "roads" holds the sixteen road pieces "road_0".."road_15", numbered by the
     roads joining them (8 up, 4 left, 2 down, 1 right). "island_notice" is the note a level script shows with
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

  <resource name="roads" type="scene_resource">
    <geometry name="road_0" model="road_piece_0"/>
    <geometry name="road_1" model="road_piece_1"/>
    <geometry name="road_2" model="road_piece_2"/>
    <geometry name="road_3" model="road_piece_3"/>
    <geometry name="road_4" model="road_piece_4"/>
    <geometry name="road_5" model="road_piece_5"/>
    <geometry name="road_6" model="road_piece_6"/>
    <geometry name="road_7" model="road_piece_7"/>
    <geometry name="road_8" model="road_piece_8"/>
    <geometry name="road_9" model="road_piece_9"/>
    <geometry name="road_10" model="road_piece_10"/>
    <geometry name="road_11" model="road_piece_11"/>
    <geometry name="road_12" model="road_piece_12"/>
    <geometry name="road_13" model="road_piece_13"/>
    <geometry name="road_14" model="road_piece_14"/>
    <geometry name="road_15" model="road_piece_15"/>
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
