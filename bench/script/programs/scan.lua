-- A text of n bytes read back one byte at a time: the sum of the bytes and
-- the number of spaces.
local n = 1048576
local piece = "The quick brown fox jumps over the lazy dog. "
local text = string.rep(piece, n // #piece + 1):sub(1, n)
local sum = 0
local spaces = 0
for i = 1, n do
  local c = string.byte(text, i)
  sum = sum + c
  if c == 32 then spaces = spaces + 1 end
end
print(sum .. " " .. spaces)
