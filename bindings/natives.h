#pragma once
// The natives scripts reach the game through, installed by group: a script
// calls bind(this, "font") and the host's bind hook (registerScriptNatives)
// puts that group's natives into the shared global object. Groups: "battler"
// (the fight scene's actors), "font", "effect" and "core"; names compare
// exactly, and any other name installs nothing.

#include "engine/string.h"
#include "script/values/variable.h"
#include "script/vm.h"

// The bind hook: installs the named group into the machine's global object,
// replacing natives of the same names.
void registerScriptNatives(PSL::PSLVM* machine, const char* group);

// The natives themselves, callable from native code too.
namespace Zorel::natives {

// font
void RegisterFont(Zorel::String name, int cellSize, int nominalSize, int hanOnly, int advance, int lineHeight);
void RegisterStyle(Zorel::String style, Zorel::String font, int size, int r, int g, int b);
void SetLineHeight(Zorel::String style, int height);
void RegisterOtherText(Zorel::String text);
void SetHanFontSeparate(Zorel::String font, Zorel::String widths);

// effect
int CreateObject(int x, int y, int sprite, int delay, int duration, int layer);
int CreateExtObject(int sprite, int delay, int duration, int motion, int param);
void SetEffPos(int id, PSL::variable xs, int y, int start);
void SetSpeed(int id, PSL::variable speeds, float step, int start);
void SetAngle(int id, PSL::variable angles, float step, int start);
void SetAlpha(int id, PSL::variable alphas, int step, int start);
void SetExtend(int id, PSL::variable scales, float step, int start);
void SetSprite(int id, PSL::variable images, int start);
void SetBlend(int id, PSL::variable modes, int start);
void SetFixAngle(int id, PSL::variable angle);
void SetEffReverse(int id, int flag);
void MusicStart();

// core
int LoadGraph(const char* path);
void DeleteGraph(int handle);
PSL::variable _LoadDivGraph(const char* path, int count, int columns, int rows, int width, int height);
int Rand(int a, int b);
float fRand(float a, float b);
float GetGapLength(float x1, float y1, float x2, float y2);
float GetGapAngle(float x1, float y1, float x2, float y2);
float GetGapX(float angle, float length);
float GetGapY(float angle, float length);
bool HitCheckCircle(float x1, float y1, float r1, float x2, float y2, float r2);
float Easing(Zorel::String curve, float t, float d, float start, float end);
int GetColor(int r, int g, int b);
int GetDrawScreenGraph(int x1, int y1, int x2, int y2);
void GraphFilter(int a, int b, int c, int d, int e, int f);
void PlaySE(int n);
void PlayVoice(int n);

}  // namespace Zorel::natives
