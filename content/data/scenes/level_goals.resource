<?xml version="1.0" encoding="UTF-8"?>
<!-- The goals window a level opens at its start over the island ("window_goals"): the level's tasks, one row
     each, and the "ok" that closes it and lets the objects fall into place. -->
<scenes>
  <resource name="window_goals" type="scene_resource">
    <geometry name="window_goal" model="panel_popup" motion="pop_centre_top" local="1 0 0 0 1 0 0 0 1 512 384 -40">
      <add_motion name="appear" first="0" last="10" length="0.25"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
      <object name="task_1" local="1 0 0 0 1 0 0 0 1 0 40 -1">
        <object name="goal_icon"/>
        <text name="goal" model="box_label" font_id="0" alignment="cc" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 0 -1"/>
      </object>
      <object name="task_2" local="1 0 0 0 1 0 0 0 1 0 10 -1">
        <object name="goal_icon"/>
        <text name="goal" model="box_label" font_id="0" alignment="cc" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 0 -1"/>
      </object>
      <object name="task_3" local="1 0 0 0 1 0 0 0 1 0 -20 -1">
        <object name="goal_icon"/>
        <text name="goal" model="box_label" font_id="0" alignment="cc" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 0 -1"/>
      </object>
      <button name="ok" model="button" local="1 0 0 0 1 0 0 0 1 0 -60 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_ok" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
    </geometry>
  </resource>
</scenes>
