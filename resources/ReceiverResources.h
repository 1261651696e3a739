#pragma once
// Resource ids of echopoint.
#define IDI_MAINICON 1
#define IDM_POPUPMENU1 100
#define IDM_BTNCLOSE 101
