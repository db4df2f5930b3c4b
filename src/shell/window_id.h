#pragma once
// The windows by name. Each is a single instance, and its number is its
// slot in the window registry.

namespace venbrook::WindowId {

enum : int {
    MainBar = 1,
    MenuHolder = 2,
    QuickStartSetup = 3,
    ProgramBrowser = 4,
    QuickStartNames = 5,
    LoadSkin = 6,
    MusicPlayer = 7,
    MusicSetup = 8,
    WebNews = 9,
    Planner = 10,
    AddDate = 11,
    ApplicationChooser = 12,
};

} // namespace venbrook::WindowId
