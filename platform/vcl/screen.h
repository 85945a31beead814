// The size of the screen the windows are shown on. Layout rules for small screens read it here, so
// that tests can set the size they need.
#pragma once

// The primary screen's size in pixels, or the size set with SetScreenSize.
int ScreenWidth();
int ScreenHeight();
// The desktop: all screens together. With a size set by SetScreenSize it is that one screen at 0,0.
int DesktopLeft();
int DesktopTop();
int DesktopWidth();
int DesktopHeight();
// Fixes the size the functions above report (tests); 0 x 0 returns to the real screen.
void SetScreenSize(int width, int height);
