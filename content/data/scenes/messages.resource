<?xml version="1.0" encoding="UTF-8"?>
<!-- The modal boxes: Ok, Yes/No and the name question. Screen units: 1024 x 768, origin at the bottom
     left, y up; "local" ends with the translation; "color" is alpha, red, green, blue. The box panels grow
     in with the motion "pop_centre_top", which places them at the screen's centre itself, in front of the
     boxes of the other screens (at -20 and -30) that they also show over. -->
<scenes>
  <resource name="mb_ok" type="scene_resource">
    <geometry name="shade" model="shade_quad" motion="shade" local="1 0 0 0 1 0 0 0 1 512 384 -35" color="0 0 0 0">
      <add_motion name="appear" first="0" last="10" length="0.2"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
    </geometry>
    <geometry name="window_profile_small" model="panel_small" motion="pop_centre_top" local="1 0 0 0 1 0 0 0 1 512 384 -40">
      <add_motion name="appear" first="0" last="10" length="0.25"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
      <text name="text_title" model="box_title" font_id="1" alignment="cc" local="1 0 0 0 1 0 0 0 1 0 92 -1"/>
      <text name="text_window" model="box_message" font_id="0" alignment="cc" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 0 10 -1"/>
      <button name="ok" model="button" local="1 0 0 0 1 0 0 0 1 0 -78 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_ok" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
    </geometry>
  </resource>

  <resource name="mb_yn" type="scene_resource">
    <geometry name="shade" model="shade_quad" motion="shade" local="1 0 0 0 1 0 0 0 1 512 384 -35" color="0 0 0 0">
      <add_motion name="appear" first="0" last="10" length="0.2"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
    </geometry>
    <geometry name="window_profile_small" model="panel_small" motion="pop_centre_top" local="1 0 0 0 1 0 0 0 1 512 384 -40">
      <add_motion name="appear" first="0" last="10" length="0.25"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
      <text name="text_title" model="box_title" font_id="1" alignment="cc" local="1 0 0 0 1 0 0 0 1 0 92 -1"/>
      <text name="text_window" model="box_message" font_id="0" alignment="cc" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 0 10 -1"/>
      <button name="yes" model="button" local="1 0 0 0 1 0 0 0 1 -112 -78 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_yes" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
      <button name="no" model="button" local="1 0 0 0 1 0 0 0 1 112 -78 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_no" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
    </geometry>
  </resource>

  <resource name="edit_box" type="scene_resource">
    <geometry name="shade" model="shade_quad" motion="shade" local="1 0 0 0 1 0 0 0 1 512 384 -35" color="0 0 0 0">
      <add_motion name="appear" first="0" last="10" length="0.2"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
    </geometry>
    <geometry name="window_profile_small_q" model="panel_options" motion="pop_centre_top" local="1 0 0 0 1 0 0 0 1 512 384 -40">
      <add_motion name="appear" first="0" last="10" length="0.25"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
      <text name="text_title" model="box_title" font_id="1" alignment="cc" local="1 0 0 0 1 0 0 0 1 0 219 -1"/>
      <text name="text_window" model="box_message" font_id="0" alignment="cc" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 0 130 -1"/>
      <geometry name="field" model="edit_field" local="1 0 0 0 1 0 0 0 1 0 50 -1"/>
      <editbox name="edit_box" model="box_line" font_id="0" alignment="cc" max_length="20" sound="type_key"
               color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 0 50 -2"/>
      <checkbox name="male" model="checkbox" local="1 0 0 0 1 0 0 0 1 -170 -40 -1"/>
      <text name="male_label" model="box_label" font_id="0" alignment="lc" text_id="edit_male" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 0 -40 -1"/>
      <!-- The player's picture: one of "logo_1".."logo_4" (four different pictures), stepped with "prev" and
           "next". -->
      <icon_switcher name="logo" logo="0" local="1 0 0 0 1 0 0 0 1 170 -40 -1">
        <geometry name="logo_1" model="avatar_big_1"/>
        <geometry name="logo_2" model="avatar_big_2"/>
        <geometry name="logo_3" model="avatar_big_3"/>
        <geometry name="logo_4" model="avatar_big_4"/>
        <button name="prev" model="button_minus" local="1 0 0 0 1 0 0 0 1 -70 0 -1"/>
        <button name="next" model="button_plus" local="1 0 0 0 1 0 0 0 1 70 0 -1"/>
      </icon_switcher>
      <button name="ok" model="button" local="1 0 0 0 1 0 0 0 1 -112 -190 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_ok" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
      <button name="cancel" model="button" local="1 0 0 0 1 0 0 0 1 112 -190 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_cancel" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
    </geometry>
  </resource>
</scenes>
