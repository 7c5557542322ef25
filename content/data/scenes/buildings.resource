<?xml version="1.0" encoding="UTF-8"?>
<!-- The buildings as they stand on a level: one object per type of "building_config", named like the type
     (a ground plot by its full name, "ground_" and a number), drawn by its model over the cells it takes. Each
     fades in when it falls into place, is built and bought, and fades out when demolished; its job's bar
     stands over its "pb". -->
<scenes>
  <resource name="buildings" type="scene_resource">
    <geometry name="hq" model="bld_hq_2x2" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 44 0"/>
    </geometry>
    <geometry name="ground_1" model="bld_ground_1x1" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 0"/>
    </geometry>
    <geometry name="ground_2" model="bld_ground_1x1" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 0"/>
    </geometry>
    <geometry name="hotel_button_0" model="bld_hotel_2x2" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 44 0"/>
    </geometry>
    <geometry name="hotel_button_1" model="bld_hotel_2x2" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 44 0"/>
    </geometry>
    <geometry name="hotel_button_2" model="bld_hotel_2x2" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 44 0"/>
    </geometry>
    <geometry name="hotel_button_3" model="bld_hotel_2x2" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 44 0"/>
    </geometry>
    <geometry name="income_button_0" model="bld_income_1x1" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 0"/>
      <!-- An outside owner's offer: the sign with its buy button over the kiosk, the price under it. -->
      <object name="parent">
        <object name="sales" local="1 0 0 0 1 0 0 0 1 0 44 -4">
          <button name="buy" model="button_square" click_snd="button_click">
            <geometry name="icon" model="icon_money" local="1 0 0 0 1 0 0 0 1 0 1 -1"/>
          </button>
        </object>
      </object>
      <text name="cost" model="box_counter" font_id="29" alignment="cc" text="0" local="1 0 0 0 1 0 0 0 1 0 -28 -4"/>
    </geometry>
    <geometry name="income_button_1" model="bld_income_1x1" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 0"/>
    </geometry>
    <geometry name="income_button_2" model="bld_income_1x1" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 0"/>
    </geometry>
    <geometry name="income_button_3" model="bld_income_2x2" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 44 0"/>
    </geometry>
    <geometry name="income_button_4" model="bld_income_1x2" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 44 0"/>
    </geometry>
    <geometry name="income_button_5" model="bld_income_2x2" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 44 0"/>
    </geometry>
    <geometry name="raiting_button_0" model="bld_rating_1x1" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 0"/>
    </geometry>
    <geometry name="raiting_button_1" model="bld_rating_1x1" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 0"/>
    </geometry>
    <geometry name="raiting_button_2" model="bld_rating_1x1" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 0"/>
    </geometry>
    <geometry name="raiting_button_3" model="bld_rating_1x1" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 0"/>
    </geometry>
    <geometry name="raiting_button_4" model="bld_rating_1x1" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 0"/>
    </geometry>
    <geometry name="raiting_button_5" model="bld_rating_1x1" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 0"/>
    </geometry>
    <geometry name="help_button_0" model="bld_help_1x1" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 0"/>
    </geometry>
    <geometry name="help_button_1" model="bld_help_1x1" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 0"/>
    </geometry>
    <geometry name="help_button_2" model="bld_help_1x1" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 0"/>
    </geometry>
    <geometry name="lighthouse" model="bld_custom_1x1" motion="fade">
      <add_motion name="fall" first="0" last="10" length="0.6"/>
      <add_motion name="build_prepare" first="10" last="20" length="0.3"/>
      <add_motion name="build_process" first="10" last="20" length="1"/>
      <add_motion name="done" first="0" last="10" length="0.4"/>
      <add_motion name="buy" first="0" last="10" length="0.4"/>
      <add_motion name="demolish_process" first="20" last="30" length="0.8"/>
      <object name="pb" local="1 0 0 0 1 0 0 0 1 0 24 0"/>
    </geometry>
  </resource>
  <resource name="building_bars" type="scene_resource">
    <geometry name="frame" model="job_bar_frame"/>
    <geometry name="fill" model="job_bar_fill" motion="job_bar" local="1 0 0 0 1 0 0 0 1 -18 0 -1">
      <add_motion name="build" first="0" last="100" length="1"/>
    </geometry>
  </resource>
  <resource name="demolishing_bars" type="scene_resource">
    <geometry name="frame" model="job_bar_frame"/>
    <geometry name="fill" model="job_bar_fill" motion="job_bar" local="1 0 0 0 1 0 0 0 1 -18 0 -1">
      <add_motion name="build" first="0" last="100" length="1"/>
    </geometry>
  </resource>
  <resource name="upgrading_bars" type="scene_resource">
    <geometry name="frame" model="job_bar_frame"/>
    <geometry name="fill" model="job_bar_fill" motion="job_bar" local="1 0 0 0 1 0 0 0 1 -18 0 -1">
      <add_motion name="build" first="0" last="100" length="1"/>
    </geometry>
  </resource>
  <resource name="repairing_bars" type="scene_resource">
    <geometry name="frame" model="job_bar_frame"/>
    <geometry name="fill" model="job_bar_fill" motion="job_bar" local="1 0 0 0 1 0 0 0 1 -18 0 -1">
      <add_motion name="build" first="0" last="100" length="1"/>
    </geometry>
  </resource>
  <resource name="sell_bars" type="scene_resource">
    <geometry name="frame" model="job_bar_frame"/>
    <geometry name="fill" model="job_bar_fill" motion="job_bar" local="1 0 0 0 1 0 0 0 1 -18 0 -1">
      <add_motion name="build" first="0" last="100" length="1"/>
    </geometry>
  </resource>
  <!-- Over a sold building's bar: the money it brought in rises and fades. -->
  <resource name="sale_sfx" type="scene_resource">
    <object name="income">
      <text name="money" model="box_counter" font_id="39" alignment="cc" text="" motion="fade" color="0 1 1 1"
            local="1 0 0 0 1 0 0 0 1 0 12 -2">
        <add_motion name="sale_sfx" first="0" last="30" length="1.5"/>
      </text>
    </object>
  </resource>
  <!-- Over a bought building: a flash of the selection glow. -->
  <resource name="buy_house_sfx" type="scene_resource">
    <geometry name="flash" model="job_bar_frame" motion="fade" color="0 1 1 1" local="1 0 0 0 1 0 0 0 1 0 0 -2">
      <add_motion name="buy" first="0" last="30" length="1"/>
    </geometry>
  </resource>
  <!-- Over a building that no road reaches. -->
  <resource name="no_road" type="scene_resource">
    <geometry name="sign" model="job_bar_frame" color="1 1 0.3 0.2" local="1 0 0 0 1 0 0 0 1 0 -24 -2"/>
  </resource>
</scenes>
