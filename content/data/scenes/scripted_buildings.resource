<?xml version="1.0" encoding="UTF-8"?>
<!-- What the buildings driven by a level's script show of their own: the hint over each of their buttons
     on the building action page (named by the script's "add_button"), whose pieces the script may show or
     hide (its top-level objects, "hint_icon") or rewrite ("hint_update"). -->
<scenes>
  <!-- Sunset Isle's old lighthouse: lighting its beacon brings ships, and the ships bring money. "lit"
       shows once the script has lit it. -->
  <resource name="lighthouse_hint" type="scene_resource">
    <geometry name="window" model="panel_popup" local="1 0 0 0 0.6 0 0 0 1 0 60 -20">
      <geometry name="icon" model="icon_beacon" local="1.4 0 0 0 2.3 0 0 0 1 -120 0 -1"/>
      <text name="title" model="box_name" font_id="0" alignment="cc" text_id="lighthouse_beacon" color="1 1 1 1"
            local="1 0 0 0 1.6 0 0 0 1 0 70 -1"/>
      <text name="desc" model="box_label" font_id="0" alignment="cc" text_id="lighthouse_beacon_desc"
            color="1 0.17 0.23 0.29" local="0.8 0 0 0 1.6 0 0 0 1 20 -20 -1"/>
    </geometry>
    <text name="lit" model="box_label" font_id="29" alignment="cc" text_id="lighthouse_lit" visible="0"
          local="0.8 0 0 0 1 0 0 0 1 20 30 -22"/>
  </resource>
</scenes>
