-- A table of n string keys "k0" ... "k(n-1)": each inserted with its number,
-- then each looked up once; the sum of what was found, modulo 1000003.
local n = 200000
local t = {}
for i = 0, n - 1 do
  t["k" .. i] = i
end
local sum = 0
for i = 0, n - 1 do
  sum = (sum + t["k" .. i]) % 1000003
end
print(sum)
