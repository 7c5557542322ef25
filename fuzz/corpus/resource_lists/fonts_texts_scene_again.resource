<list>
  <resource name="list_font" type="font" space="4" scale="1">
    <texture name="letters"/>
    <symbol char="97" rect="0 0 10 16" left="1" right="1"/>
    <symbol char="98" rect="16 0 26 16" left="0" right="2"/>
  </resource>
  <resource name="list_texts" type="text_resource">
    <group name="texts"><group name="default"><text name="hello" value="ab ba"/></group></group>
  </resource>
  <resource name="list_scene" type="scene_resource">
    <object name="holder" local="1 0 0 0 1 0 0 0 1 10 20 0">
      <text name="label" model="quad" font_id="4" text_id="hello" alignment="cc" anim_text="1" appear_text="1"/>
      <text name="wide" model="quad" font_id="0" text="abc" alignment="rt" short_text="1"/>
      <psystem name="smoke" particles="smoke" mode="1"/>
      <emitter name="fire" emitter="fire"/>
      <button name="ok" model="quad" text="ok" fontid_n="1" fontid_s="2"/>
      <slider name="volume" model="quad" min="0" max="2147483647" cur="-2147483648"/>
      <water2d name="sea" model="quad" frames="2147483647" frames_per_line="0" speed="1e30"/>
    </object>
  </resource>
</list>
