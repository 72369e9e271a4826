-- The header preprocessed with `cc -E -P`, given to LuaJIT's ffi.cdef as it
-- is, then the shared table of conversions through it, bit for bit.
--     luajit test_paletrix.lua HEADER LIBRARY CASES
local ffi = require("ffi")
local bit = require("bit")

local header_path, library_path, cases_path = ...
local header = assert(io.open(header_path)):read("*a")
ffi.cdef(header)
local lib = ffi.load(library_path)

local passed, failed = 0, 0
local function check(what, got, expected)
    if got == expected then
        passed = passed + 1
    else
        failed = failed + 1
        print(what .. ": got " .. tostring(got) .. ", expected " .. tostring(expected))
    end
end

check("HUE_UNDEFINED", lib.HUE_UNDEFINED, 32767)
for record, size in pairs({ RgbColor = 3, HsbColor = 6, YiqColor = 24, HsiColor = 24 }) do
    check("sizeof " .. record, ffi.sizeof(record), size)
end

local bits = ffi.new("union { uint64_t u; double d; }")
local function double_of(token)
    local value = 0ULL
    for digit in token:sub(3):gmatch(".") do
        value = value * 16 + tonumber(digit, 16)
    end
    bits.u = value
    return bits.d
end
local function text_of(value)
    bits.d = value
    return "0x" .. bit.tohex(bits.u, -16)
end

-- Each function: its input record, how a token becomes an input field, its
-- output record and how an output field becomes a token.
local functions = {
    ClrRgbToHsb = { "RgbColor", tonumber, "HsbColor", tostring },
    ClrHsbToRgb = { "HsbColor", tonumber, "RgbColor", tostring },
    ClrRgbToYIQ = { "RgbColor", tonumber, "YiqColor", text_of },
    ClrYIQToRgb = { "YiqColor", double_of, "RgbColor", tostring },
    ClrRgbToHSI = { "RgbColor", tonumber, "HsiColor", text_of },
    ClrHSIToRgb = { "HsiColor", double_of, "RgbColor", tostring },
}
local fields = {
    RgbColor = { "red", "green", "blue" },
    HsbColor = { "hue", "saturation", "brightness" },
    YiqColor = { "y", "i", "q" },
    HsiColor = { "hue", "saturation", "intensity" },
}

for line in io.lines(cases_path) do
    local t = {}
    for token in line:gsub("#.*", ""):gmatch("%S+") do
        t[#t + 1] = token
    end
    if #t > 0 then
        local f = assert(functions[t[1]], "no function " .. t[1])
        local input, output = ffi.new(f[1]), ffi.new(f[3])
        for k, field in ipairs(fields[f[1]]) do
            input[field] = f[2](t[1 + k])
        end
        lib[t[1]](input, output)
        local got = {}
        for k, field in ipairs(fields[f[3]]) do
            got[k] = f[4](output[field])
        end
        check(table.concat(t, " ", 1, 4), table.concat(got, " "), table.concat(t, " ", 5, 7))
    end
end

print(passed .. " passed, " .. failed .. " failed")
os.exit((failed == 0 and passed > 5) and 0 or 1)
