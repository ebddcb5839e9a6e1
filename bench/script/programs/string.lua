-- A string built from 100,000 pieces (the numbers 0 to 99999).
local pieces = {}
for i = 0, 99999 do
  pieces[#pieces + 1] = tostring(i)
end
local text = table.concat(pieces)
print(#text)
