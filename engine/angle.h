#pragma once
// Angles in degrees: conversion, the direction of a vector, polar offsets,
// normalisation, and the diamond of grid cells around a cell.
#include <utility>
#include <vector>

namespace Zorel {

float degToRad(float degrees);
// Degrees from (x1, y1) towards (x2, y2): 0 along +x, growing towards +y.
float angleDeg(float x1, float y1, float x2, float y2);
float cosDeg(float degrees, float radius);
float sinDeg(float degrees, float radius);
// The angle in 0..359.
int normalizeAngle(int degrees);
// The cells within Manhattan distance n of (x, y): the centre, then ring by
// ring; not clipped to any map.
std::vector<std::pair<int, int>> diamondCells(int x, int y, int n);

}  // namespace Zorel
