<?xml version="1.0" encoding="UTF-8"?>
<!-- The level's goals window, shown as a level starts: its tasks and OK, which lets the level begin. -->
<scenes>
  <resource name="window_goals" type="scene_resource">
    <geometry name="window_goal" model="panel_results" motion="pop_centre" local="1 0 0 0 1 0 0 0 1 512 384 -20">
      <add_motion name="appear" first="0" last="10" length="0.25"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
      <text name="title" model="box_title" font_id="1" alignment="cc" text_id="task_tourists" local="1 0 0 0 1 0 0 0 1 0 150 -1"/>
      <text name="text" model="box_message" font_id="0" alignment="cc" text_id="task_tourists_desc" local="1 0 0 0 1 0 0 0 1 0 40 -1"/>
      <button name="ok" model="button" local="1 0 0 0 1 0 0 0 1 0 -190 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_ok" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
    </geometry>
  </resource>
</scenes>
