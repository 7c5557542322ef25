<?xml version="1.0" encoding="UTF-8"?>
<!-- The buildings as they stand on a level: one object per type of "building_config", named like the type
     (a ground plot by its full name, "ground_" and a number), drawn by its model over the cells it takes. -->
<scenes>
  <resource name="buildings" type="scene_resource">
    <geometry name="hq" model="bld_hq_2x2"/>
    <geometry name="ground_1" model="bld_ground_1x1"/>
    <geometry name="ground_2" model="bld_ground_1x1"/>
    <geometry name="hotel_button_0" model="bld_hotel_2x2"/>
    <geometry name="hotel_button_1" model="bld_hotel_2x2"/>
    <geometry name="hotel_button_2" model="bld_hotel_2x2"/>
    <geometry name="hotel_button_3" model="bld_hotel_2x2"/>
    <geometry name="income_button_0" model="bld_income_1x1"/>
    <geometry name="income_button_1" model="bld_income_1x1"/>
    <geometry name="income_button_2" model="bld_income_1x1"/>
    <geometry name="income_button_3" model="bld_income_2x2"/>
    <geometry name="income_button_4" model="bld_income_1x2"/>
    <geometry name="income_button_5" model="bld_income_2x2"/>
    <geometry name="raiting_button_0" model="bld_rating_1x1"/>
    <geometry name="raiting_button_1" model="bld_rating_1x1"/>
    <geometry name="raiting_button_2" model="bld_rating_1x1"/>
    <geometry name="raiting_button_3" model="bld_rating_1x1"/>
    <geometry name="raiting_button_4" model="bld_rating_1x1"/>
    <geometry name="raiting_button_5" model="bld_rating_1x1"/>
    <geometry name="help_button_0" model="bld_help_1x1"/>
    <geometry name="help_button_1" model="bld_help_1x1"/>
    <geometry name="help_button_2" model="bld_help_1x1"/>
    <geometry name="lighthouse" model="bld_custom_1x1"/>
  </resource>
</scenes>
