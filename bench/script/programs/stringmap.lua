-- A map of n string keys "k0" ... "k(n-1)": insert each with its number,
-- look each up, look up n keys that are missing ("m0" ...), delete every
-- second key, then test every key. Prints the sum of what was found (modulo
-- 1000003), the missing keys found, and the keys left.
local n = 200000
local t = {}
for i = 0, n - 1 do
  t["k" .. i] = i
end
local sum = 0
for i = 0, n - 1 do
  sum = (sum + t["k" .. i]) % 1000003
end
local missing = 0
for i = 0, n - 1 do
  if t["m" .. i] ~= nil then missing = missing + 1 end
end
for i = 0, n - 1, 2 do
  t["k" .. i] = nil
end
local left = 0
for i = 0, n - 1 do
  if t["k" .. i] ~= nil then left = left + 1 end
end
print(sum .. " " .. missing .. " " .. left)
