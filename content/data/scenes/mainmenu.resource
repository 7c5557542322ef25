<?xml version="1.0" encoding="UTF-8"?>
<!-- The main menu. Its button panel carries the menu's clips: "start" and "appear" fade it in, "working"
     loops while the menu is up, "game_start" fades it out before the map comes (the menu waits for it to
     end), "disappear" leaves. The greeting lives in "text_parent"; the player's picture, name and gender are
     "logo", "name" and "gender_male" / "gender_female". -->
<scenes>
  <resource name="mainmenu" type="scene_resource">
    <geometry name="background" model="background" local="1 0 0 0 1 0 0 0 1 512 384 20"/>
    <geometry name="title" model="title_banner" motion="pulse" local="1 0 0 0 1 0 0 0 1 512 660 5">
      <add_motion name="working" first="0" last="20" length="3" loop="1"/>
    </geometry>
    <object name="text_parent" local="1 0 0 0 1 0 0 0 1 512 572 0">
      <text name="text_profile_welcome" model="box_welcome" font_id="1" alignment="cc" color="1 0.17 0.23 0.29"/>
      <!-- The change of player stands on a dark plate over the bright sky, light whether the pointer is on it
         or has left it. -->
      <geometry name="plate" model="plate_dark" local="1.7 0 0 0 0.42 0 0 0 1 0 -30 -0.5"/>
      <button_text name="text_profile_select" model="box_label" font_id="2" fontid_s="2" fontid_n="2" alignment="cc"
                   text_id="change_profile" color_n="ffffffff" color_s="ffffd166" local="1 0 0 0 1 0 0 0 1 0 -30 -1"/>
    </object>
    <!-- The player's picture, as chosen with the name: one of the name question's "logo_1".."logo_4". -->
    <icon_switcher name="logo" logo="0" local="1 0 0 0 1 0 0 0 1 150 560 0">
      <geometry name="logo_1" model="avatar_big_1"/>
      <geometry name="logo_2" model="avatar_big_2"/>
      <geometry name="logo_3" model="avatar_big_3"/>
      <geometry name="logo_4" model="avatar_big_4"/>
    </icon_switcher>
    <text name="name" model="box_label" font_id="0" alignment="cc" color="1 0.17 0.23 0.29" local="1 0 0 0 1 0 0 0 1 150 495 0"/>
    <!-- The player's gender under the name: "show_male" and "show_female", played when the player changes,
         fade one in and the other out. Neither shows before the first player's comes. -->
    <object name="gender_female" motion="fade" color="0 1 1 1" local="1 0 0 0 1 0 0 0 1 150 470 0">
      <add_motion name="show_female" first="0" last="10" length="0.3"/>
      <add_motion name="show_male" first="20" last="30" length="0.3"/>
      <text name="label" model="box_label" font_id="2" alignment="cc" text_id="gender_female" color="1 0.17 0.23 0.29"/>
    </object>
    <object name="gender_male" motion="fade" color="0 1 1 1" local="1 0 0 0 1 0 0 0 1 150 470 0">
      <add_motion name="show_male" first="0" last="10" length="0.3"/>
      <add_motion name="show_female" first="20" last="30" length="0.3"/>
      <text name="label" model="box_label" font_id="2" alignment="cc" text_id="gender_male" color="1 0.17 0.23 0.29"/>
    </object>
    <geometry name="main_menu_back" model="panel_menu" motion="fade" local="1 0 0 0 1 0 0 0 1 512 275 2">
      <add_motion name="start" first="0" last="10" length="0.4"/>
      <add_motion name="appear" first="0" last="10" length="0.4"/>
      <add_motion name="working" first="10" last="20" length="1" loop="1"/>
      <add_motion name="game_start" first="20" last="30" length="0.5"/>
      <add_motion name="disappear" first="20" last="30" length="0.4"/>
      <button name="start" model="button" local="1 0 0 0 1 0 0 0 1 0 97 -1">
        <text name="label" model="box_button" font_id="1" alignment="cc" text_id="menu_start" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
      <button name="options" model="button" local="1 0 0 0 1 0 0 0 1 0 34 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="menu_options" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
      <button name="credits" model="button" local="1 0 0 0 1 0 0 0 1 0 -29 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="menu_credits" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
      <button name="quit" model="button" local="1 0 0 0 1 0 0 0 1 0 -92 -1">
        <text name="label" model="box_button" font_id="0" alignment="cc" text_id="menu_quit" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
      </button>
    </geometry>
  </resource>
</scenes>
