-- n bytes of a repeated sentence read one byte at a time: the sum of the
-- bytes and the number of spaces, going round a text of whole sentences up
-- to 64 KiB as the PSL twin does.
local n = 1048576
local piece = "The quick brown fox jumps over the lazy dog. "
local text = string.rep(piece, 65536 // #piece)
local size = #text
local sum = 0
local spaces = 0
local at = 1
for i = 1, n do
  local c = string.byte(text, at)
  sum = sum + c
  if c == 32 then spaces = spaces + 1 end
  at = at + 1
  if at > size then at = 1 end
end
print(sum .. " " .. spaces)
