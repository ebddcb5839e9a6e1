-- A string built from 100,000 pieces (the numbers 0 to 99999). Appending
-- with .. would copy the whole text every time, so the pieces are joined at
-- the end, as Lua programs do.
local pieces = {}
local i = 0
while i < 100000 do
  pieces[#pieces + 1] = tostring(i)
  i = i + 1
end
local text = table.concat(pieces)
print(#text)
