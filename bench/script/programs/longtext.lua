-- The PSL twin's text of 1.2 MB from 20,000 lines, split and joined again.
-- Appending with .. would copy the whole text every time, so the lines are
-- joined at the end, as Lua programs do.
local parts = {}
for i = 0, 19999 do
  parts[#parts + 1] = "line " .. i .. ": the quick brown fox jumps over the lazy dog, " .. (i * 7919 % 10007) .. "\n"
end
local text = table.concat(parts)
local lines = {}
local from = 1
while true do
  local at = string.find(text, "\n", from, true)
  if not at then
    lines[#lines + 1] = string.sub(text, from)
    break
  end
  lines[#lines + 1] = string.sub(text, from, at - 1)
  from = at + 1
end
local joined = table.concat(lines, "\n")
print(#text .. " " .. #lines .. " " .. (joined == text and "1" or "0"))
