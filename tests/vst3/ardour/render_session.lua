-- A headless Ardour session for the tests: the test signal and Tressmor
-- (EDITION "vst3" or "vst") on a stereo track, exported as 32-bit float WAV
-- into the folder SESSION_DIR/<EXPORT_NAME>; PROGRAM names a factory program to choose
-- from the preset menu; with REOPEN set, the saved session is opened again
-- and exported as it was restored. Prints the plug-in's values after the
-- export ("values ..."), the preset Ardour remembers ("preset ...") and
-- "saved" once the session is saved.
local kind = os.getenv("EDITION")
local dir = os.getenv("SESSION_DIR")
local export_name = os.getenv("EXPORT_NAME") or "first"
AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:start(false)
ARDOUR.LuaAPI.list_plugins()

local s, p
if os.getenv("REOPEN") then
  s = load_session(dir, "render")
  assert(s, "the session does not open")
  p = s:route_by_name("fx"):to_track():nth_plugin(1)
else
  s = create_session(dir, "render", 44100)
  assert(s, "no session")
  local t = s:new_audio_track(2, 2, nil, 1, "fx", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front()
  local gen = ARDOUR.LuaAPI.new_luaproc(s, "TestNoise")
  assert(not gen:isnil(), "no test signal")
  t:add_processor_by_index(gen, 0, nil, true)
  local ptype = kind == "vst3" and ARDOUR.PluginType.VST3 or ARDOUR.PluginType.LXVST
  p = ARDOUR.LuaAPI.new_plugin(s, "Tressmor", ptype, "")
  assert(not p:isnil(), "no Tressmor of type " .. kind)
  t:add_processor_by_index(p, 1, nil, true)
  local program = os.getenv("PROGRAM")
  if program then
    local plug = p:to_insert():plugin(0)
    local preset = plug:preset_by_label(program)
    assert(preset, "no preset " .. program)
    assert(plug:load_preset(preset), "the preset does not load")
    -- The program's values reach Ardour through the next process cycles; a
    -- deactivation before any has run (a loaded machine) would leave Ardour
    -- with the values from before the program, which it sends back.
    ARDOUR.LuaAPI.usleep(500000)
  end
end
assert(not p:isnil(), "no plug-in")

-- Every edition starts the export from the same state: a stop and a start.
p:deactivate()
p:activate()
local ex = s:simple_export()
ex:set_name(export_name)
local folder = dir .. "/" .. export_name
os.execute("mkdir -p '" .. folder .. "'")
ex:set_folder(folder)
ex:set_range(0, 2 * 44100)
assert(ex:set_preset("0a6e2c1e-5b7d-4c0e-9d1a-7f3b2a9c4e11"), "no float export preset")
assert(ex:run_export(), "the export failed")

local values = {}
for i = 0, 25 do values[#values + 1] = string.format("%.6f", ARDOUR.LuaAPI.get_processor_param(p, i, true)) end
print("values " .. table.concat(values, " "))
io.stdout:flush()
local plug = p:to_insert():plugin(0)
local last = plug:last_preset()
print("preset " .. (last and last.label or ""))
s:save_state("", false, false, false, false, false)
print("saved")
io.stdout:flush()
close_session()
