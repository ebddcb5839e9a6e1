-- Strings built from 100,000 pieces (the numbers 0 to 99999), ten texts of
-- 10,000 pieces each, as in the PSL twin; prints the length of all ten.
-- Appending with .. would copy the whole text every time, so each text's
-- pieces are joined at its end, as Lua programs do.
local total = 0
local pieces = {}
local i = 0
while i < 100000 do
  pieces[#pieces + 1] = tostring(i)
  if i % 10000 == 9999 then
    total = total + #table.concat(pieces)
    pieces = {}
  end
  i = i + 1
end
print(total)
