<?xml version="1.0" encoding="UTF-8"?>
<!-- The story's mini-games, opened by the quest scripts. A hidden-object game is a picture "back" holding
     the things to find, each named like its slot in "back/interface/inventory"; a slot shows the thing's
     outline "contour" and holds its copy "item", hidden until found. Its effect is the scene "ispy_sfx",
     played where a thing was found ("ispy_sfx"). A card game's cards are its direct children "card_1" and
     "card_2" followed by their number; each holds a child of its own name whose "card" names its picture
     and a "cover" that turns ("turn_1" away and holds the face in view a second, "turn_2" back); a pair found fades out ("hide") with the scene
     "minigame_1_sfx". Both end with "win" and offer "back/interface/skip" and "back/interface/menu". -->
<scenes>
  <resource name="ispy_beach" type="scene_resource">
    <geometry name="shade" model="shade_quad" motion="shade" local="1 0 0 0 1 0 0 0 1 512 384 -30" color="0 0 0 0">
      <add_motion name="appear" first="0" last="10" length="0.3"/>
      <add_motion name="disappear" first="20" last="30" length="0.3"/>
    </geometry>
    <geometry name="back" model="ispy_picture" motion="fade" local="1 0 0 0 1 0 0 0 1 512 440 -32" color="0 1 1 1">
      <add_motion name="appear" first="0" last="10" length="0.3"/>
      <add_motion name="disappear" first="20" last="30" length="0.3"/>
      <text name="title" model="box_welcome" font_id="1" alignment="cc" text_id="ispy_title" color="1 0.05 0.29 0.47"
            local="1 0 0 0 1 0 0 0 1 0 215 -1"/>
      <geometry name="shell" model="find_shell" local="0.8 0 0 0 0.8 0 0 0 1 -330 -150 -1"/>
      <geometry name="star" model="find_star" local="0.7 0 0 0 0.7 0 0 0 1 110 -60 -1"/>
      <geometry name="bottle" model="find_bottle" local="0.8 0 0 0 0.7 0 0 0 1 390 -190 -1"/>
      <object name="interface" local="1 0 0 0 1 0 0 0 1 0 -340 -2">
        <geometry name="bar" model="panel_strip" local="1 0 0 0 1.3 0 0 0 1 0 0 0"/>
        <object name="inventory">
          <object name="shell" local="1 0 0 0 1 0 0 0 1 -120 0 -1">
            <geometry name="contour" model="contour_shell" local="0.9 0 0 0 0.9 0 0 0 1 0 0 0"/>
            <geometry name="item" model="find_shell" visible="0" local="0.9 0 0 0 0.9 0 0 0 1 0 0 -1"/>
          </object>
          <object name="star" local="1 0 0 0 1 0 0 0 1 0 0 -1">
            <geometry name="contour" model="contour_star" local="0.9 0 0 0 0.9 0 0 0 1 0 0 0"/>
            <geometry name="item" model="find_star" visible="0" local="0.9 0 0 0 0.9 0 0 0 1 0 0 -1"/>
          </object>
          <object name="bottle" local="1 0 0 0 1 0 0 0 1 120 0 -1">
            <geometry name="contour" model="contour_bottle" local="0.9 0 0 0 0.9 0 0 0 1 0 0 0"/>
            <geometry name="item" model="find_bottle" visible="0" local="0.9 0 0 0 0.9 0 0 0 1 0 0 -1"/>
          </object>
        </object>
        <button name="menu" model="button" local="1 0 0 0 1 0 0 0 1 -370 0 -1">
          <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_menu" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
        </button>
        <button name="skip" model="button" local="1 0 0 0 1 0 0 0 1 370 0 -1">
          <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_skip" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
        </button>
      </object>
    </geometry>
    <!-- "Well done!" in gold on a dark plate, readable on any picture: the clip fades the plate (it sets the
         colour it moves, so the text, which keeps its own, is the plate's child). -->
    <geometry name="win" model="plate_dark" motion="fade" color="0 1 1 1" local="3.4 0 0 0 1.6 0 0 0 1 512 440 -45">
      <add_motion name="win" first="0" last="30" length="1.5"/>
      <text name="label" model="box_title" font_id="1" alignment="cc" text_id="minigame_win" color="1 1 0.78 0.3"
            local="0.59 0 0 0 1.25 0 0 0 1 0 0 -1"/>
    </geometry>
  </resource>

  <!-- The sparkle where a thing was found. -->
  <resource name="ispy_sfx" type="scene_resource">
    <geometry name="sparkle" model="glow" motion="fade" color="0 1 1 1" local="1.4 0 0 0 1.4 0 0 0 1 0 0 0">
      <add_motion name="ispy_sfx" first="0" last="30" length="0.6"/>
    </geometry>
  </resource>

  <resource name="cards_shells" type="scene_resource">
    <geometry name="shade" model="shade_quad" motion="shade" local="1 0 0 0 1 0 0 0 1 512 384 -30" color="0 0 0 0">
      <add_motion name="appear" first="0" last="10" length="0.3"/>
      <add_motion name="disappear" first="20" last="30" length="0.3"/>
    </geometry>
    <geometry name="back" model="panel_lab" motion="fade" local="1 0 0 0 1 0 0 0 1 512 400 -32" color="0 1 1 1">
      <add_motion name="appear" first="0" last="10" length="0.3"/>
      <add_motion name="disappear" first="20" last="30" length="0.3"/>
      <text name="title" model="box_welcome" font_id="1" alignment="cc" text_id="cards_title" color="1 1 1 1"
            local="1 0 0 0 1 0 0 0 1 0 292 -1"/>
      <object name="interface" local="1 0 0 0 1 0 0 0 1 0 -250 -2">
        <button name="menu" model="button" local="1 0 0 0 1 0 0 0 1 -300 0 -1">
          <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_menu" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
        </button>
        <button name="skip" model="button" local="1 0 0 0 1 0 0 0 1 300 0 -1">
          <text name="label" model="box_button" font_id="0" alignment="cc" text_id="button_skip" local="1 0 0 0 1 0 0 0 1 0 2 -1"/>
        </button>
      </object>
    </geometry>
    <geometry name="card_11" model="card_front" motion="fade" local="1 0 0 0 1 0 0 0 1 332 500 -36">
      <add_motion name="hide" first="20" last="30" length="0.4"/>
      <geometry name="card_11" model="find_shell" card="shell" local="1.2 0 0 0 1.2 0 0 0 1 0 0 -1"/>
      <geometry name="cover" model="card_back" motion="card_turn" local="1 0 0 0 1 0 0 0 1 0 0 -2">
        <add_motion name="turn_1" first="20" last="60" length="1.2"/>
        <add_motion name="turn_2" first="0" last="10" length="0.3"/>
      </geometry>
    </geometry>
    <geometry name="card_12" model="card_front" motion="fade" local="1 0 0 0 1 0 0 0 1 452 500 -36">
      <add_motion name="hide" first="20" last="30" length="0.4"/>
      <geometry name="card_12" model="find_star" card="star" local="1.2 0 0 0 1.2 0 0 0 1 0 0 -1"/>
      <geometry name="cover" model="card_back" motion="card_turn" local="1 0 0 0 1 0 0 0 1 0 0 -2">
        <add_motion name="turn_1" first="20" last="60" length="1.2"/>
        <add_motion name="turn_2" first="0" last="10" length="0.3"/>
      </geometry>
    </geometry>
    <geometry name="card_13" model="card_front" motion="fade" local="1 0 0 0 1 0 0 0 1 572 500 -36">
      <add_motion name="hide" first="20" last="30" length="0.4"/>
      <geometry name="card_13" model="find_bottle" card="bottle" local="1.2 0 0 0 1.2 0 0 0 1 0 0 -1"/>
      <geometry name="cover" model="card_back" motion="card_turn" local="1 0 0 0 1 0 0 0 1 0 0 -2">
        <add_motion name="turn_1" first="20" last="60" length="1.2"/>
        <add_motion name="turn_2" first="0" last="10" length="0.3"/>
      </geometry>
    </geometry>
    <geometry name="card_14" model="card_front" motion="fade" local="1 0 0 0 1 0 0 0 1 692 500 -36">
      <add_motion name="hide" first="20" last="30" length="0.4"/>
      <geometry name="card_14" model="find_star" card="star" local="1.2 0 0 0 1.2 0 0 0 1 0 0 -1"/>
      <geometry name="cover" model="card_back" motion="card_turn" local="1 0 0 0 1 0 0 0 1 0 0 -2">
        <add_motion name="turn_1" first="20" last="60" length="1.2"/>
        <add_motion name="turn_2" first="0" last="10" length="0.3"/>
      </geometry>
    </geometry>
    <geometry name="card_21" model="card_front" motion="fade" local="1 0 0 0 1 0 0 0 1 332 300 -36">
      <add_motion name="hide" first="20" last="30" length="0.4"/>
      <geometry name="card_21" model="find_bottle" card="bottle" local="1.2 0 0 0 1.2 0 0 0 1 0 0 -1"/>
      <geometry name="cover" model="card_back" motion="card_turn" local="1 0 0 0 1 0 0 0 1 0 0 -2">
        <add_motion name="turn_1" first="20" last="60" length="1.2"/>
        <add_motion name="turn_2" first="0" last="10" length="0.3"/>
      </geometry>
    </geometry>
    <geometry name="card_22" model="card_front" motion="fade" local="1 0 0 0 1 0 0 0 1 452 300 -36">
      <add_motion name="hide" first="20" last="30" length="0.4"/>
      <geometry name="card_22" model="find_shell" card="shell" local="1.2 0 0 0 1.2 0 0 0 1 0 0 -1"/>
      <geometry name="cover" model="card_back" motion="card_turn" local="1 0 0 0 1 0 0 0 1 0 0 -2">
        <add_motion name="turn_1" first="20" last="60" length="1.2"/>
        <add_motion name="turn_2" first="0" last="10" length="0.3"/>
      </geometry>
    </geometry>
    <geometry name="card_23" model="card_front" motion="fade" local="1 0 0 0 1 0 0 0 1 572 300 -36">
      <add_motion name="hide" first="20" last="30" length="0.4"/>
      <geometry name="card_23" model="find_star" card="star" local="1.2 0 0 0 1.2 0 0 0 1 0 0 -1"/>
      <geometry name="cover" model="card_back" motion="card_turn" local="1 0 0 0 1 0 0 0 1 0 0 -2">
        <add_motion name="turn_1" first="20" last="60" length="1.2"/>
        <add_motion name="turn_2" first="0" last="10" length="0.3"/>
      </geometry>
    </geometry>
    <geometry name="card_24" model="card_front" motion="fade" local="1 0 0 0 1 0 0 0 1 692 300 -36">
      <add_motion name="hide" first="20" last="30" length="0.4"/>
      <geometry name="card_24" model="find_star" card="star" local="1.2 0 0 0 1.2 0 0 0 1 0 0 -1"/>
      <geometry name="cover" model="card_back" motion="card_turn" local="1 0 0 0 1 0 0 0 1 0 0 -2">
        <add_motion name="turn_1" first="20" last="60" length="1.2"/>
        <add_motion name="turn_2" first="0" last="10" length="0.3"/>
      </geometry>
    </geometry>
    <!-- "Well done!" in gold on a dark plate, readable on any picture: the clip fades the plate (it sets the
         colour it moves, so the text, which keeps its own, is the plate's child). -->
    <geometry name="win" model="plate_dark" motion="fade" color="0 1 1 1" local="3.4 0 0 0 1.6 0 0 0 1 512 400 -45">
      <add_motion name="win" first="0" last="30" length="1.5"/>
      <text name="label" model="box_title" font_id="1" alignment="cc" text_id="minigame_win" color="1 1 0.78 0.3"
            local="0.59 0 0 0 1.25 0 0 0 1 0 0 -1"/>
    </geometry>
  </resource>

  <!-- The sparkle of a pair found. -->
  <resource name="minigame_1_sfx" type="scene_resource">
    <geometry name="sparkle" model="glow" motion="fade" color="0 1 1 1" local="1.6 0 0 0 1.6 0 0 0 1 0 0 -3">
      <add_motion name="hide" first="0" last="30" length="0.5"/>
    </geometry>
  </resource>
</scenes>
