<?xml version="1.0" encoding="UTF-8"?>
<!-- The options window and the in-game pause window. The options also open over the pause window, so
     they stand in front of it (at -30, their shade at -25). A slider finds its knob and its track by their
     "object" property ("button", "tracker"); the knob starts at the track's left end, where the minimum is. -->
<scenes>
  <resource name="options" type="scene_resource">
    <geometry name="shade" model="shade_quad" motion="shade" local="1 0 0 0 1 0 0 0 1 512 384 -25" color="0 0 0 0">
      <add_motion name="appear" first="0" last="10" length="0.2"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
    </geometry>
    <geometry name="window_options" model="panel_options" motion="pop_centre_over" local="1 0 0 0 1 0 0 0 1 512 384 -30">
      <add_motion name="appear" first="0" last="10" length="0.25"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
      <text name="title" model="box_title" font_id="1" alignment="cc" text_id="options_title" local="1 0 0 0 1 0 0 0 1 0 219 -1"/>

      <checkbox name="fullscreen" model="checkbox" local="1 0 0 0 1 0 0 0 1 -200 160 -1"/>
      <text name="fullscreen_label" model="box_label" font_id="0" alignment="lc" text_id="options_fullscreen"
            color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -30 160 -1"/>
      <checkbox name="low_quality" model="checkbox" local="1 0 0 0 1 0 0 0 1 -200 115 -1"/>
      <text name="low_quality_label" model="box_label" font_id="0" alignment="lc" text_id="options_low_quality"
            color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -30 115 -1"/>
      <checkbox name="systemcursor" model="checkbox" local="1 0 0 0 1 0 0 0 1 -200 70 -1"/>
      <text name="systemcursor_label" model="box_label" font_id="0" alignment="lc" text_id="options_system_cursor"
            color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -30 70 -1"/>

      <text name="music_label" model="box_label" font_id="0" alignment="lc" text_id="options_music"
            color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -80 22 -1"/>
      <slider name="music" min="0" max="100" local="1 0 0 0 1 0 0 0 1 0 -8 -1">
        <geometry name="track" object="tracker" model="slider_track"/>
        <button name="knob" object="button" model="slider_knob" click_snd="" local="1 0 0 0 1 0 0 0 1 -136 0 -1"/>
        <button name="minus" model="button_minus" local="1 0 0 0 1 0 0 0 1 -190 0 -1"/>
        <button name="plus" model="button_plus" local="1 0 0 0 1 0 0 0 1 190 0 -1"/>
      </slider>
      <text name="sound_label" model="box_label" font_id="0" alignment="lc" text_id="options_sound"
            color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 -80 -48 -1"/>
      <slider name="sound" min="0" max="100" local="1 0 0 0 1 0 0 0 1 0 -78 -1">
        <geometry name="track" object="tracker" model="slider_track"/>
        <button name="knob" object="button" model="slider_knob" click_snd="" local="1 0 0 0 1 0 0 0 1 -136 0 -1"/>
        <button name="minus" model="button_minus" local="1 0 0 0 1 0 0 0 1 -190 0 -1"/>
        <button name="plus" model="button_plus" local="1 0 0 0 1 0 0 0 1 190 0 -1"/>
      </slider>

      <button name="help" model="button" local="1 0 0 0 1 0 0 0 1 -120 -150 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_help" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
      <button name="to_main_menu" model="button" local="1 0 0 0 1 0 0 0 1 120 -150 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_main_menu" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
      <button name="close" model="button" local="1 0 0 0 1 0 0 0 1 0 -210 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_close" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
    </geometry>
  </resource>

  <resource name="in_game_options" type="scene_resource">
    <geometry name="shade" model="shade_quad" motion="shade" local="1 0 0 0 1 0 0 0 1 512 384 -10" color="0 0 0 0">
      <add_motion name="appear" first="0" last="10" length="0.2"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
    </geometry>
    <geometry name="window_options" model="panel_options" motion="pop_centre" local="1 0 0 0 1 0 0 0 1 512 384 -20">
      <add_motion name="appear" first="0" last="10" length="0.25"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
      <text name="title" model="box_title" font_id="1" alignment="cc" text_id="in_game_title" local="1 0 0 0 1 0 0 0 1 0 219 -1"/>
      <button name="restart" model="button_wide" local="1 0 0 0 1 0 0 0 1 0 140 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_restart" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
      <button name="map" model="button_wide" local="1 0 0 0 1 0 0 0 1 0 75 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_map" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
      <button name="to_main_menu" model="button_wide" local="1 0 0 0 1 0 0 0 1 0 10 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_main_menu" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
      <button name="options" model="button_wide" local="1 0 0 0 1 0 0 0 1 0 -55 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_options" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
      <button name="close" model="button_wide" local="1 0 0 0 1 0 0 0 1 0 -180 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_close" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
    </geometry>
  </resource>
</scenes>
