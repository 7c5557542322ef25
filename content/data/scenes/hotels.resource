<?xml version="1.0" encoding="UTF-8"?>
<!-- What the hotels and their tourists show: a tourist walking to its hotel ("suitcase": a figure with its
     suitcase, bobbing at every step) and the hotel's information window ("hotel_popup": "back" with the
     name, the income "cur_income", the occupancy "tourist" and the level signs "upgrade_1".."upgrade_3"). -->
<scenes>
  <resource name="suitcase" type="scene_resource">
    <geometry name="parent" model="walker_human_3" motion="walk_bob">
      <add_motion name="move" first="0" last="10" length="0.3" loop="1"/>
      <geometry name="suitcase" model="shade_quad" color="1 0.55 0.3 0.12"
                local="0.008 0 0 0 0.009 0 0 0 1 8 -4 -1"/>
    </geometry>
  </resource>

  <resource name="hotel_popup" type="scene_resource">
    <geometry name="back" model="panel_popup" local="0.8 0 0 0 1 0 0 0 1 0 0 0">
      <text name="name" model="box_name" font_id="1" alignment="cc" text="" color="1 1 1 1"
          local="1.25 0 0 0 1 0 0 0 1 0 69 -1"/>
      <geometry name="money_icon" model="icon_money" local="1.5 0 0 0 1.2 0 0 0 1 -75 14 -1"/>
      <text name="cur_income" model="box_counter" font_id="0" alignment="lc" text="0" color="1 0.17 0.23 0.29"
          local="1.25 0 0 0 1 0 0 0 1 30 14 -1"/>
      <geometry name="people_icon" model="icon_people" local="1.5 0 0 0 1.2 0 0 0 1 -75 -24 -1"/>
      <text name="tourist" model="box_counter" font_id="0" alignment="lc" text="0 / 0" color="1 0.17 0.23 0.29"
          local="1.25 0 0 0 1 0 0 0 1 30 -24 -1"/>
      <geometry name="upgrade_1" model="level_mark" visible="0" local="1.5 0 0 0 1.2 0 0 0 1 45 -62 -1"/>
      <geometry name="upgrade_2" model="level_mark" visible="0" local="1.5 0 0 0 1.2 0 0 0 1 22.5 -62 -1"/>
      <geometry name="upgrade_3" model="level_mark" visible="0" local="1.5 0 0 0 1.2 0 0 0 1 0 -62 -1"/>
    </geometry>
  </resource>
</scenes>
