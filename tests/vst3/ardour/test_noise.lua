-- The test signal of the Ardour session tests: noise and tones computed from
-- the transport position, silent while the transport stands, so that a
-- render does not depend on how long the engine ran before it.
ardour { ["type"] = "dsp", name = "TestNoise", category = "Utility", license = "MIT", author = "Brackwater", description = "Noise and two tones, a function of the transport position; silence while stopped" }
function dsp_ioconfig () return { { audio_in = 2, audio_out = 2 } } end
function dsp_run (ins, outs, n_samples)
  local a = outs[1]:array()
  local b = outs[2]:array()
  local rolling = Session:transport_rolling()
  local pos = Session:transport_sample()
  for i = 1, n_samples do
    if rolling then
      local n = pos + i - 1
      local h = (n * 2654435761 + 12345) % 4294967296
      h = ((h ~ (h >> 15)) * 2246822519) % 4294967296
      h = h ~ (h >> 13)
      local noise = (h / 2147483648.0 - 1.0) * 0.3
      a[i] = noise + 0.4 * math.sin(n * 2 * math.pi * 220 / 44100)
      b[i] = 0.5 * noise + 0.3 * math.sin(n * 2 * math.pi * 5100 / 44100)
    else
      a[i] = 0
      b[i] = 0
    end
  end
end
