<?xml version="1.0" encoding="UTF-8"?>
<!-- What the earning buildings show: the repair sign over a broken building, the action popups (what buying,
     selling, demolishing, repairing or upgrading costs; the figures below "hotel_button_popup", drawn in font
     29 when the player can pay them and 31 when not, each after its icon; the deed's title in the header
     band: the panel's top 42 of its 180 units, whatever the popup's scale), the info popup of the build buttons ("back" with
     "name", "m", "w" and the notes "no_material" and "no_worker") and the income building's information
     window ("back" with "name", "m" and the level signs "upgrade_1".."upgrade_3"). -->
<scenes>
  <resource name="repair" type="scene_resource">
    <geometry name="repair" model="sign_repair" motion="fade" local="1 0 0 0 1 0 0 0 1 0 34 0" color="0 1 1 1">
      <add_motion name="appear" first="0" last="10" length="0.4"/>
      <add_motion name="working" first="10" last="20" length="2"/>
      <add_motion name="disappear" first="20" last="30" length="0.4"/>
    </geometry>
  </resource>

  <resource name="repair_popup" type="scene_resource">
    <geometry name="hotel_button_popup" model="panel_popup" local="0.6 0 0 0 0.75 0 0 0 1 0 0 0">
      <text name="title" model="box_name" font_id="1" alignment="cc" text_id="repair_title" color="1 1 1 1"
          local="1.6667 0 0 0 1.3333 0 0 0 1 0 69 -1"/>
      <geometry name="materials" model="icon_materials" local="1.6667 0 0 0 1.3333 0 0 0 1 -125 -13.3333 -1"/>
      <text name="m" model="box_counter" font_id="29" alignment="lc" text="0"
          local="1.6667 0 0 0 1.3333 0 0 0 1 15 -13.3333 -1"/>
      <geometry name="workers" model="icon_worker" local="1.6667 0 0 0 1.3333 0 0 0 1 25 -13.3333 -1"/>
      <text name="w" model="box_counter" font_id="29" alignment="lc" text="0"
          local="1.6667 0 0 0 1.3333 0 0 0 1 165 -13.3333 -1"/>
    </geometry>
  </resource>

  <resource name="upgrade" type="scene_resource">
    <geometry name="hotel_button_popup" model="panel_popup" local="0.75 0 0 0 0.9 0 0 0 1 0 0 0">
      <text name="title" model="box_name" font_id="1" alignment="cc" text_id="upgrade_title" color="1 1 1 1"
          local="1.3333 0 0 0 1.1111 0 0 0 1 0 69 -1"/>
      <geometry name="materials" model="icon_materials" local="1.3333 0 0 0 1.1111 0 0 0 1 -120 8.8889 -1"/>
      <text name="m" model="box_counter" font_id="29" alignment="lc" text="0"
          local="1.3333 0 0 0 1.1111 0 0 0 1 -8 8.8889 -1"/>
      <geometry name="workers" model="icon_worker" local="1.3333 0 0 0 1.1111 0 0 0 1 26.6667 8.8889 -1"/>
      <text name="w" model="box_counter" font_id="29" alignment="lc" text="0"
          local="1.3333 0 0 0 1.1111 0 0 0 1 138.6667 8.8889 -1"/>
      <text name="no_material" model="box_label" font_id="31" alignment="cc" text_id="popup_no_material" visible="0"
          local="1.3333 0 0 0 1.1111 0 0 0 1 0 -31.1111 -1"/>
      <text name="no_worker" model="box_label" font_id="31" alignment="cc" text_id="popup_no_worker" visible="0"
          local="1.3333 0 0 0 1.1111 0 0 0 1 0 -55.5556 -1"/>
    </geometry>
  </resource>

  <resource name="buy_popup" type="scene_resource">
    <geometry name="hotel_button_popup" model="panel_popup" local="0.55 0 0 0 0.75 0 0 0 1 0 0 0">
      <text name="title" model="box_name" font_id="1" alignment="cc" text_id="buy_title" color="1 1 1 1"
          local="1.8182 0 0 0 1.3333 0 0 0 1 0 69 -1"/>
      <geometry name="icon" model="icon_buy" local="1.8182 0 0 0 1.3333 0 0 0 1 -90.9091 -13.3333 -1"/>
      <text name="cost" model="box_counter" font_id="29" alignment="lc" text="0"
          local="1.8182 0 0 0 1.3333 0 0 0 1 61.8182 -13.3333 -1"/>
    </geometry>
  </resource>

  <resource name="sell_popup" type="scene_resource">
    <geometry name="hotel_button_popup" model="panel_popup" local="0.55 0 0 0 0.75 0 0 0 1 0 0 0">
      <text name="title" model="box_name" font_id="1" alignment="cc" text_id="sell_title" color="1 1 1 1"
          local="1.8182 0 0 0 1.3333 0 0 0 1 0 69 -1"/>
      <geometry name="icon" model="icon_sell" local="1.8182 0 0 0 1.3333 0 0 0 1 -90.9091 -13.3333 -1"/>
      <text name="cost" model="box_counter" font_id="29" alignment="lc" text="0"
          local="1.8182 0 0 0 1.3333 0 0 0 1 61.8182 -13.3333 -1"/>
    </geometry>
  </resource>

  <!-- Says what the action page's demolish button does before it is pressed: no question follows it. -->
  <resource name="demolish_popup" type="scene_resource">
    <geometry name="hotel_button_popup" model="panel_popup" local="0.95 0 0 0 0.75 0 0 0 1 0 0 0">
      <text name="title" model="box_name" font_id="1" alignment="cc" text_id="demolish_title" color="1 1 1 1"
            local="1.0526 0 0 0 1.3333 0 0 0 1 0 69 -1"/>
      <text name="text" model="box_hint" font_id="2" alignment="cc" text_id="demolish_popup_text"
            color="1 0.17 0.23 0.29" local="1.0526 0 0 0 1.3333 0 0 0 1 0 16 -1"/>
      <text name="back" model="box_counter" font_id="2" alignment="rc" text_id="demolish_popup_back"
            color="1 0.17 0.23 0.29" local="1.0526 0 0 0 1.3333 0 0 0 1 -42 -53 -1"/>
      <geometry name="icon" model="icon_materials" local="0.79 0 0 0 1 0 0 0 1 42 -53 -1"/>
      <text name="cost" model="box_counter" font_id="29" alignment="lc" text="0" color="1 0.17 0.23 0.29"
            local="1.0526 0 0 0 1.3333 0 0 0 1 124 -53 -1"/>
    </geometry>
  </resource>

  <!-- Says what the panel's demolish button does: the mode it starts and how to leave it. -->
  <resource name="demolish_mode_popup" type="scene_resource">
    <geometry name="window" model="panel_popup" local="0.95 0 0 0 0.6 0 0 0 1 0 0 0">
      <text name="title" model="box_name" font_id="1" alignment="cc" text_id="demolish_title" color="1 1 1 1"
            local="1.0526 0 0 0 1.6667 0 0 0 1 0 72 -1"/>
      <text name="text" model="box_hint" font_id="2" alignment="cc" text_id="demolish_mode_text"
            color="1 0.17 0.23 0.29" local="1.0526 0 0 0 1.6667 0 0 0 1 0 -14 -1"/>
    </geometry>
  </resource>

  <resource name="button_popup" type="scene_resource">
    <geometry name="back" model="panel_popup" local="0.8 0 0 0 0.85 0 0 0 1 0 0 0">
      <text name="name" model="box_name" font_id="1" alignment="cc" text="" color="1 1 1 1"
          local="1.25 0 0 0 1.1765 0 0 0 1 0 69 -1"/>
      <geometry name="materials" model="icon_materials" local="1.25 0 0 0 1.1765 0 0 0 1 -106.25 9.4118 -1"/>
      <text name="m" model="box_counter" font_id="29" alignment="lc" text="0"
          local="1.25 0 0 0 1.1765 0 0 0 1 -1.25 9.4118 -1"/>
      <geometry name="workers" model="icon_worker" local="1.25 0 0 0 1.1765 0 0 0 1 18.75 9.4118 -1"/>
      <text name="w" model="box_counter" font_id="29" alignment="lc" text="0"
          local="1.25 0 0 0 1.1765 0 0 0 1 123.75 9.4118 -1"/>
      <text name="no_material" model="box_label" font_id="31" alignment="cc" text_id="popup_no_material" visible="0"
          local="1.25 0 0 0 1.1765 0 0 0 1 0 -35.2941 -1"/>
      <text name="no_worker" model="box_label" font_id="31" alignment="cc" text_id="popup_no_worker" visible="0"
          local="1.25 0 0 0 1.1765 0 0 0 1 0 -61.1765 -1"/>
    </geometry>
  </resource>

  <resource name="income_popup" type="scene_resource">
    <geometry name="back" model="panel_popup" local="0.8 0 0 0 0.85 0 0 0 1 0 0 0">
      <text name="name" model="box_name" font_id="1" alignment="cc" text="" color="1 1 1 1"
          local="1.25 0 0 0 1.1765 0 0 0 1 0 69 -1"/>
      <geometry name="icon" model="icon_money" local="1.5 0 0 0 1.4118 0 0 0 1 -75 9.4118 -1"/>
      <text name="m" model="box_counter" font_id="0" alignment="lc" text="0" color="1 0.17 0.23 0.29"
          local="1.25 0 0 0 1.1765 0 0 0 1 30 9.4118 -1"/>
      <geometry name="upgrade_1" model="level_mark" visible="0" local="1.5 0 0 0 1.4118 0 0 0 1 45 -42.3529 -1"/>
      <geometry name="upgrade_2" model="level_mark" visible="0" local="1.5 0 0 0 1.4118 0 0 0 1 22.5 -42.3529 -1"/>
      <geometry name="upgrade_3" model="level_mark" visible="0" local="1.5 0 0 0 1.4118 0 0 0 1 0 -42.3529 -1"/>
      <!-- In place of the income and the level signs while the building is broken: that it earns nothing
           until it is repaired, and the materials and workers a repair takes. -->
      <object name="broken" visible="0">
        <text name="text" model="box_label" font_id="2" alignment="cc" text_id="income_broken" color="1 0.62 0.09 0.07"
            local="1.25 0 0 0 1.1765 0 0 0 1 0 14.1176 -1"/>
        <geometry name="materials" model="icon_materials" local="1.25 0 0 0 1.1765 0 0 0 1 -106.25 -35.2941 -1"/>
        <text name="m" model="box_counter" font_id="0" alignment="lc" text="0" color="1 0.17 0.23 0.29"
            local="1.25 0 0 0 1.1765 0 0 0 1 -1.25 -35.2941 -1"/>
        <geometry name="workers" model="icon_worker" local="1.25 0 0 0 1.1765 0 0 0 1 18.75 -35.2941 -1"/>
        <text name="w" model="box_counter" font_id="0" alignment="lc" text="0" color="1 0.17 0.23 0.29"
            local="1.25 0 0 0 1.1765 0 0 0 1 123.75 -35.2941 -1"/>
      </object>
    </geometry>
  </resource>

  <!-- Say what the action page's red cancel buttons do while a sale or a demolition runs. -->
  <resource name="cancel_sell_popup" type="scene_resource">
    <geometry name="window" model="panel_popup" local="0.95 0 0 0 0.6 0 0 0 1 0 0 0">
      <text name="title" model="box_name" font_id="1" alignment="cc" text_id="cancel_sell_title" color="1 1 1 1"
            local="1.0526 0 0 0 1.6667 0 0 0 1 0 72 -1"/>
      <text name="text" model="box_hint" font_id="2" alignment="cc" text_id="cancel_sell_text"
            color="1 0.17 0.23 0.29" local="1.0526 0 0 0 1.6667 0 0 0 1 0 -14 -1"/>
    </geometry>
  </resource>

  <resource name="cancel_demolish_popup" type="scene_resource">
    <geometry name="window" model="panel_popup" local="0.95 0 0 0 0.6 0 0 0 1 0 0 0">
      <text name="title" model="box_name" font_id="1" alignment="cc" text_id="cancel_demolish_title" color="1 1 1 1"
            local="1.0526 0 0 0 1.6667 0 0 0 1 0 72 -1"/>
      <text name="text" model="box_hint" font_id="2" alignment="cc" text_id="cancel_demolish_text"
            color="1 0.17 0.23 0.29" local="1.0526 0 0 0 1.6667 0 0 0 1 0 -14 -1"/>
    </geometry>
  </resource>
</scenes>
