<?xml version="1.0" encoding="UTF-8"?>
<!-- The road set a level names in its setting "road_load": one tile per road shape, "road_" and the shape
     (8 x road above + 4 x road left + 2 x road below + 1 x road right), each one cell of 40 units. And the
     guest figure the hotels' tourist meters draw once per guest ("no_tourist/tourist"). -->
<scenes>
  <resource name="roads" type="scene_resource">
    <geometry name="road_0" model="road_0"/>
    <geometry name="road_1" model="road_1"/>
    <geometry name="road_2" model="road_2"/>
    <geometry name="road_3" model="road_3"/>
    <geometry name="road_4" model="road_4"/>
    <geometry name="road_5" model="road_5"/>
    <geometry name="road_6" model="road_6"/>
    <geometry name="road_7" model="road_7"/>
    <geometry name="road_8" model="road_8"/>
    <geometry name="road_9" model="road_9"/>
    <geometry name="road_10" model="road_10"/>
    <geometry name="road_11" model="road_11"/>
    <geometry name="road_12" model="road_12"/>
    <geometry name="road_13" model="road_13"/>
    <geometry name="road_14" model="road_14"/>
    <geometry name="road_15" model="road_15"/>
  </resource>

  <resource name="no_tourist" type="scene_resource">
    <geometry name="tourist" model="icon_people" local="0.4 0 0 0 0.4 0 0 0 1 0 0 0"/>
  </resource>
</scenes>
