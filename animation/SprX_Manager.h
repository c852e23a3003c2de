#pragma once
// The process-wide cache of loaded animations: each SCML file is parsed once into a prototype node that is
// never shown, and every request hands out an independent copy of it.
#include <map>
#include <string>

class SpriterNode;

class SprX_Manager {
public:
    // Makes the single instance if there is none.
    static SprX_Manager* Create();
    // The instance, or null before Create.
    static SprX_Manager* Share();
    static void Destroy();

    // A new node playing `file` (its images are frames of the sheet `sheet`.plist/.png when a sheet is given,
    // else image files), or null when the file cannot be read; a failed load is not remembered, so the next
    // request tries again. The sheet only matters on a file's first request. Autoreleased, like SpriterNode::create.
    SpriterNode* GetSprX(const char* file, const char* sheet);
    // Drops every prototype; copies handed out before stay valid.
    void Clean();

    std::map<std::string, SpriterNode*> prototypes; // by file name as spelled, case-sensitive; owned

private:
    SprX_Manager() = default;
    ~SprX_Manager();
    SprX_Manager(const SprX_Manager&) = delete;
    SprX_Manager& operator=(const SprX_Manager&) = delete;
};
