#pragma once

class TfrmMain;
class TfrmConfig;
class TfrmData;
class TfrmAbout;
class TfrmPreview;
class TfrmPasswordCheck;
class TfrmSupport;
class TfrmParamSet;
class TfrmDBGrid;
class TfrmCheckQuery;

// The windows of the program; each is created once at start and lives until the end.
struct AppWindows {
    TfrmMain* main = nullptr;
    TfrmConfig* config = nullptr;
    TfrmData* data = nullptr;
    TfrmAbout* about = nullptr;
    TfrmPreview* preview = nullptr;
    TfrmPasswordCheck* passwordCheck = nullptr;
    TfrmSupport* support = nullptr;
    TfrmParamSet* paramSet = nullptr;
    TfrmDBGrid* dbGrid = nullptr;
    TfrmCheckQuery* checkQuery = nullptr;
};
