<?xml version="1.0" encoding="UTF-8"?>
<!-- The player list and the credits. The list shows as many players as it has entries "user_text_0",
     "user_text_1", ...; each entry is a menu item with the player's own picture "logo" (one of "logo_1".."logo_4", as
     chosen with the name) and its highlight "selection". -->
<scenes>
  <resource name="profile_menu" type="scene_resource">
    <geometry name="shade" model="shade_quad" motion="shade" local="1 0 0 0 1 0 0 0 1 512 384 -10" color="0 0 0 0">
      <add_motion name="appear" first="0" last="10" length="0.2"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
    </geometry>
    <geometry name="window_users" model="panel_users" motion="pop_centre" local="1 0 0 0 1 0 0 0 1 512 384 -20">
      <add_motion name="appear" first="0" last="10" length="0.25"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
      <text name="title" model="box_title" font_id="1" alignment="cc" text_id="profile_title" local="1 0 0 0 1 0 0 0 1 0 236 -1"/>
      <menu_item name="user_text_0" model="box_line" font_id="0" alignment="cc" color="1 0.17 0.23 0.29"
                 local="1 0 0 0 1 0 0 0 1 0 160 -1">
        <icon_switcher name="logo" logo="0" local="1 0 0 0 1 0 0 0 1 -160 0 -1">
          <geometry name="logo_1" model="avatar_1"/>
          <geometry name="logo_2" model="avatar_2"/>
          <geometry name="logo_3" model="avatar_3"/>
          <geometry name="logo_4" model="avatar_4"/>
        </icon_switcher>
        <geometry name="selection" model="selection" local="1 0 0 0 1 0 0 0 1 0 0 1"/>
      </menu_item>
      <menu_item name="user_text_1" model="box_line" font_id="0" alignment="cc" color="1 0.17 0.23 0.29"
                 local="1 0 0 0 1 0 0 0 1 0 105 -1">
        <icon_switcher name="logo" logo="0" local="1 0 0 0 1 0 0 0 1 -160 0 -1">
          <geometry name="logo_1" model="avatar_1"/>
          <geometry name="logo_2" model="avatar_2"/>
          <geometry name="logo_3" model="avatar_3"/>
          <geometry name="logo_4" model="avatar_4"/>
        </icon_switcher>
        <geometry name="selection" model="selection" local="1 0 0 0 1 0 0 0 1 0 0 1"/>
      </menu_item>
      <menu_item name="user_text_2" model="box_line" font_id="0" alignment="cc" color="1 0.17 0.23 0.29"
                 local="1 0 0 0 1 0 0 0 1 0 50 -1">
        <icon_switcher name="logo" logo="0" local="1 0 0 0 1 0 0 0 1 -160 0 -1">
          <geometry name="logo_1" model="avatar_1"/>
          <geometry name="logo_2" model="avatar_2"/>
          <geometry name="logo_3" model="avatar_3"/>
          <geometry name="logo_4" model="avatar_4"/>
        </icon_switcher>
        <geometry name="selection" model="selection" local="1 0 0 0 1 0 0 0 1 0 0 1"/>
      </menu_item>
      <menu_item name="user_text_3" model="box_line" font_id="0" alignment="cc" color="1 0.17 0.23 0.29"
                 local="1 0 0 0 1 0 0 0 1 0 -5 -1">
        <icon_switcher name="logo" logo="0" local="1 0 0 0 1 0 0 0 1 -160 0 -1">
          <geometry name="logo_1" model="avatar_1"/>
          <geometry name="logo_2" model="avatar_2"/>
          <geometry name="logo_3" model="avatar_3"/>
          <geometry name="logo_4" model="avatar_4"/>
        </icon_switcher>
        <geometry name="selection" model="selection" local="1 0 0 0 1 0 0 0 1 0 0 1"/>
      </menu_item>
      <menu_item name="user_text_4" model="box_line" font_id="0" alignment="cc" color="1 0.17 0.23 0.29"
                 local="1 0 0 0 1 0 0 0 1 0 -60 -1">
        <icon_switcher name="logo" logo="0" local="1 0 0 0 1 0 0 0 1 -160 0 -1">
          <geometry name="logo_1" model="avatar_1"/>
          <geometry name="logo_2" model="avatar_2"/>
          <geometry name="logo_3" model="avatar_3"/>
          <geometry name="logo_4" model="avatar_4"/>
        </icon_switcher>
        <geometry name="selection" model="selection" local="1 0 0 0 1 0 0 0 1 0 0 1"/>
      </menu_item>
      <button name="create" model="button" local="1 0 0 0 1 0 0 0 1 -112 -150 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_create" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
      <button name="rename" model="button" local="1 0 0 0 1 0 0 0 1 112 -150 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_rename" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
      <button name="delete" model="button" local="1 0 0 0 1 0 0 0 1 -112 -215 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_delete" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
      <button name="ok" model="button" local="1 0 0 0 1 0 0 0 1 112 -215 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_ok" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
    </geometry>
  </resource>

  <resource name="credits" type="scene_resource">
    <geometry name="shade" model="shade_quad" motion="shade" local="1 0 0 0 1 0 0 0 1 512 384 -10" color="0 0 0 0">
      <add_motion name="appear" first="0" last="10" length="0.3"/>
      <add_motion name="disappear" first="20" last="30" length="0.3"/>
    </geometry>
    <geometry name="window_credits" model="panel_credits" motion="pop_centre" local="1 0 0 0 1 0 0 0 1 512 384 -20">
      <add_motion name="appear" first="0" last="10" length="0.3"/>
      <add_motion name="disappear" first="20" last="30" length="0.3"/>
      <text name="title" model="box_title" font_id="1" alignment="cc" text_id="credits_title" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 0 250 -1"/>
      <text name="text" model="box_credits" font_id="0" alignment="cc" text_id="credits_text" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 0 -10 -1"/>
      <text name="hint" model="box_line" font_id="2" alignment="cc" text_id="credits_close" color="1 0.37 0.42 0.46"
            local="1 0 0 0 1 0 0 0 1 0 -255 -1"/>
    </geometry>
  </resource>

  <!-- The help page the options open: how to play, the panel's buttons with their icons, and the keys, in
       three columns; any click closes it. Its clip sets its depth: in front of the options (at -30), its shade
       between. -->
  <resource name="help" type="scene_resource">
    <geometry name="shade" model="shade_quad" motion="shade" local="1 0 0 0 1 0 0 0 1 512 384 -35" color="0 0 0 0">
      <add_motion name="appear" first="0" last="10" length="0.2"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
    </geometry>
    <geometry name="window_help" model="panel_help" motion="pop_centre_top" local="1 0 0 0 1 0 0 0 1 512 384 -40">
      <add_motion name="appear" first="0" last="10" length="0.25"/>
      <add_motion name="disappear" first="20" last="30" length="0.2"/>
      <text name="title" model="box_title" font_id="1" alignment="cc" text_id="help_title" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 0 290 -1"/>
      <text name="play_title" model="box_name" font_id="1" alignment="cc" text_id="help_play_title" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 -300 240 -1"/>
      <text name="play" model="box_column" font_id="2" alignment="lt" text_id="help_play" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 -300 -10 -1"/>
      <object name="panel" local="1 0 0 0 1 0 0 0 1 0 0 0">
        <text name="title" model="box_name" font_id="1" alignment="cc" text_id="help_panel_title" color="1 0.17 0.23 0.29"
              local="1 0 0 0 1 0 0 0 1 0 240 -1"/>
        <geometry name="pages_icon" model="icon_people" local="1 0 0 0 1 0 0 0 1 -112 190 -1"/>
        <text name="pages" model="box_row" font_id="2" alignment="lc" text_id="help_pages" color="1 0.17 0.23 0.29"
              local="1 0 0 0 1 0 0 0 1 30 190 -1"/>
        <geometry name="road_icon" model="icon_road" local="1 0 0 0 1 0 0 0 1 -112 140 -1"/>
        <text name="road" model="box_row" font_id="2" alignment="lc" text_id="help_road" color="1 0.17 0.23 0.29"
              local="1 0 0 0 1 0 0 0 1 30 140 -1"/>
        <geometry name="demolish_mode_icon" model="icon_demolish" local="1 0 0 0 1 0 0 0 1 -112 90 -1"/>
        <text name="demolish_mode" model="box_row" font_id="2" alignment="lc" text_id="help_demolish_mode" color="1 0.17 0.23 0.29"
              local="1 0 0 0 1 0 0 0 1 30 90 -1"/>
        <text name="menu_icon" model="box_counter" font_id="2" alignment="cc" text_id="button_menu" color="1 0.17 0.23 0.29"
              local="1 0 0 0 1 0 0 0 1 -112 40 -1"/>
        <text name="menu" model="box_row" font_id="2" alignment="lc" text_id="help_menu" color="1 0.17 0.23 0.29"
              local="1 0 0 0 1 0 0 0 1 30 40 -1"/>
        <text name="own" model="box_row" font_id="0" alignment="lc" text_id="help_own" color="1 0.17 0.23 0.29"
              local="1 0 0 0 1 0 0 0 1 -2 -4 -1"/>
        <geometry name="upgrade_icon" model="icon_upgrade" local="1 0 0 0 1 0 0 0 1 -112 -48 -1"/>
        <text name="upgrade" model="box_row" font_id="2" alignment="lc" text_id="help_upgrade" color="1 0.17 0.23 0.29"
              local="1 0 0 0 1 0 0 0 1 30 -48 -1"/>
        <geometry name="sell_icon" model="icon_sell" local="1 0 0 0 1 0 0 0 1 -112 -98 -1"/>
        <text name="sell" model="box_row" font_id="2" alignment="lc" text_id="help_sell" color="1 0.17 0.23 0.29"
              local="1 0 0 0 1 0 0 0 1 30 -98 -1"/>
        <geometry name="demolish_icon" model="icon_demolish" local="1 0 0 0 1 0 0 0 1 -112 -148 -1"/>
        <text name="demolish" model="box_row" font_id="2" alignment="lc" text_id="help_demolish" color="1 0.17 0.23 0.29"
              local="1 0 0 0 1 0 0 0 1 30 -148 -1"/>
        <geometry name="repair_icon" model="icon_repair" local="1 0 0 0 1 0 0 0 1 -112 -198 -1"/>
        <text name="repair" model="box_row" font_id="2" alignment="lc" text_id="help_repair" color="1 0.17 0.23 0.29"
              local="1 0 0 0 1 0 0 0 1 30 -198 -1"/>
        <text name="rest" model="box_row" font_id="2" alignment="lc" text_id="help_rest" color="1 0.17 0.23 0.29"
              local="1 0 0 0 1 0 0 0 1 30 -248 -1"/>
      </object>
      <text name="keys_title" model="box_name" font_id="1" alignment="cc" text_id="help_keys_title" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 300 240 -1"/>
      <text name="keys" model="box_column" font_id="2" alignment="lt" text_id="help_keys" color="1 0.17 0.23 0.29"
            local="1 0 0 0 1 0 0 0 1 300 -10 -1"/>
      <text name="hint" model="box_line" font_id="2" alignment="cc" text_id="help_close" color="1 0.37 0.42 0.46"
            local="1 0 0 0 1 0 0 0 1 0 -292 -1"/>
    </geometry>
  </resource>
</scenes>
