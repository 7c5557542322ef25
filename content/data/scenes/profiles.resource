<?xml version="1.0" encoding="UTF-8"?>
<!-- The player list and the credits. The list shows as many players as it has entries "user_text_0",
     "user_text_1", ...; each entry is a menu item with the player's picture "logo" and its highlight
     "selection". -->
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
        <geometry name="logo" model="profile_logo" local="1 0 0 0 1 0 0 0 1 -160 0 -1"/>
        <geometry name="selection" model="selection" local="1 0 0 0 1 0 0 0 1 0 0 1"/>
      </menu_item>
      <menu_item name="user_text_1" model="box_line" font_id="0" alignment="cc" color="1 0.17 0.23 0.29"
                 local="1 0 0 0 1 0 0 0 1 0 105 -1">
        <geometry name="logo" model="profile_logo" local="1 0 0 0 1 0 0 0 1 -160 0 -1"/>
        <geometry name="selection" model="selection" local="1 0 0 0 1 0 0 0 1 0 0 1"/>
      </menu_item>
      <menu_item name="user_text_2" model="box_line" font_id="0" alignment="cc" color="1 0.17 0.23 0.29"
                 local="1 0 0 0 1 0 0 0 1 0 50 -1">
        <geometry name="logo" model="profile_logo" local="1 0 0 0 1 0 0 0 1 -160 0 -1"/>
        <geometry name="selection" model="selection" local="1 0 0 0 1 0 0 0 1 0 0 1"/>
      </menu_item>
      <menu_item name="user_text_3" model="box_line" font_id="0" alignment="cc" color="1 0.17 0.23 0.29"
                 local="1 0 0 0 1 0 0 0 1 0 -5 -1">
        <geometry name="logo" model="profile_logo" local="1 0 0 0 1 0 0 0 1 -160 0 -1"/>
        <geometry name="selection" model="selection" local="1 0 0 0 1 0 0 0 1 0 0 1"/>
      </menu_item>
      <menu_item name="user_text_4" model="box_line" font_id="0" alignment="cc" color="1 0.17 0.23 0.29"
                 local="1 0 0 0 1 0 0 0 1 0 -60 -1">
        <geometry name="logo" model="profile_logo" local="1 0 0 0 1 0 0 0 1 -160 0 -1"/>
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
</scenes>
