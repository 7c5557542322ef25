<?xml version="1.0" encoding="UTF-8"?>
<!-- Drowning and rescue on a level. A drowning figure ("tourist", then the more valuable "tourist_1" to
     "tourist_3") struggles ("build"), bobs ("working", on its swimmer) and sinks ("disappear"); its swimmer
     "tourist" holds the "click_area" a rescue click must hit and the "focus" the helicopter stops over, and
     "rescue" shows the tourist on the rope. The helicopter hovers ("safe") and climbs away ("up"); the
     rescue display "income_tourist" floats the reward over it. -->
<scenes>
  <resource name="tourist" type="scene_resource">
    <object name="swimmer" motion="fade">
      <add_motion name="build" first="10" last="20" length="7"/>
      <add_motion name="disappear" first="20" last="30" length="1.5"/>
      <geometry name="tourist" model="fig_swimmer" motion="bob" color="1 1 1 1">
        <add_motion name="working" first="0" last="20" length="1.2" loop="1"/>
        <geometry name="click_area" model="fig_swimmer" visible="0"/>
        <object name="focus" local="1 0 0 0 1 0 0 0 1 0 52 0"/>
      </geometry>
      <geometry name="rescue" model="fig_lifted" visible="0" color="1 1 1 1" local="1 0 0 0 1 0 0 0 1 0 12 -1"/>
    </object>
  </resource>
  <resource name="tourist_1" type="scene_resource">
    <object name="swimmer" motion="fade">
      <add_motion name="build" first="10" last="20" length="7"/>
      <add_motion name="disappear" first="20" last="30" length="1.5"/>
      <geometry name="tourist" model="fig_swimmer" motion="bob" color="1 1 0.8 0.45">
        <add_motion name="working" first="0" last="20" length="1.2" loop="1"/>
        <geometry name="click_area" model="fig_swimmer" visible="0"/>
        <object name="focus" local="1 0 0 0 1 0 0 0 1 0 52 0"/>
      </geometry>
      <geometry name="rescue" model="fig_lifted" visible="0" color="1 1 0.8 0.45" local="1 0 0 0 1 0 0 0 1 0 12 -1"/>
    </object>
  </resource>
  <resource name="tourist_2" type="scene_resource">
    <object name="swimmer" motion="fade">
      <add_motion name="build" first="10" last="20" length="7"/>
      <add_motion name="disappear" first="20" last="30" length="1.5"/>
      <geometry name="tourist" model="fig_swimmer" motion="bob" color="1 0.6 0.85 1">
        <add_motion name="working" first="0" last="20" length="1.2" loop="1"/>
        <geometry name="click_area" model="fig_swimmer" visible="0"/>
        <object name="focus" local="1 0 0 0 1 0 0 0 1 0 52 0"/>
      </geometry>
      <geometry name="rescue" model="fig_lifted" visible="0" color="1 0.6 0.85 1" local="1 0 0 0 1 0 0 0 1 0 12 -1"/>
    </object>
  </resource>
  <resource name="tourist_3" type="scene_resource">
    <object name="swimmer" motion="fade">
      <add_motion name="build" first="10" last="20" length="7"/>
      <add_motion name="disappear" first="20" last="30" length="1.5"/>
      <geometry name="tourist" model="fig_swimmer" motion="bob" color="1 0.85 0.6 1">
        <add_motion name="working" first="0" last="20" length="1.2" loop="1"/>
        <geometry name="click_area" model="fig_swimmer" visible="0"/>
        <object name="focus" local="1 0 0 0 1 0 0 0 1 0 52 0"/>
      </geometry>
      <geometry name="rescue" model="fig_lifted" visible="0" color="1 0.85 0.6 1" local="1 0 0 0 1 0 0 0 1 0 12 -1"/>
    </object>
  </resource>
  <resource name="helicopter" type="scene_resource">
    <geometry name="helicopter" model="heli_body" motion="bob">
      <add_motion name="safe" first="0" last="20" length="1.6"/>
      <add_motion name="up" first="20" last="30" length="0.8"/>
    </geometry>
  </resource>
  <resource name="income_tourist" type="scene_resource">
    <object name="income" motion="fade">
      <add_motion name="income_tourist" first="0" last="30" length="2.5"/>
      <text name="money" model="box_counter" font_id="39" alignment="cc" text="+0" color="1 1 1 1"
            local="1 0 0 0 1 0 0 0 1 0 64 -2"/>
    </object>
  </resource>
</scenes>
