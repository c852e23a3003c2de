#pragma once
// The renderer over SDL's 2D API. It draws into a window or, for headless runs, into a software surface; both
// paths share this code, so a headless screenshot shows what the window would.
#include "engine/Renderer.h"

#include <SDL.h>

#include <unordered_map>
#include <vector>

namespace eng {

class SdlRenderer : public Renderer {
public:
    // Draws with an existing SDL renderer (not owned).
    explicit SdlRenderer(SDL_Renderer* renderer);
    // A software renderer into an offscreen RGBA surface of the given size (owned).
    static SdlRenderer* createOffscreen(int width, int height);
    ~SdlRenderer() override;

    void beginFrame(const Color4B& clear) override;
    void endFrame() override;
    void drawQuad(Texture2D* texture, const Vertex v[4], const BlendFunc& blend) override;
    void fillQuad(const Vec2 corners[4], const Color4B& color, const BlendFunc& blend) override;
    void pushClip(const Rect& designRect) override;
    void popClip() override;

    SDL_Renderer* sdl() const { return m_renderer; }
    // Quads of this frame handed to SDL: those with something inside the clip (the stats count every quad).
    unsigned submittedQuads() const { return m_submittedQuads; }
    SDL_Surface* surface() const { return m_surface; }
    // Shows the drawn frame in the window (after a screenshot may have read it).
    void present();
    // Writes the last drawn frame as PNG.
    bool saveScreenshot(const char* path);

private:
    void flush();
    int cut(const Vertex v[4], SDL_Vertex out[8], bool& whole) const;
    void addVertices(const SDL_Vertex* corners, int n, bool whole);
    SDL_Texture* upload(Texture2D* texture);
    static void forgetTexture(Texture2D* texture);

    SDL_Renderer* m_renderer = nullptr;
    SDL_Surface* m_surface = nullptr;
    bool m_ownsRenderer = false;
    bool m_software = false;
    bool m_batchOpen = false; // quads of m_batchTexture and m_batchBlend go on in the same batch
    unsigned m_submittedQuads = 0;
    std::unordered_map<Texture2D*, SDL_Texture*> m_uploaded;
    std::vector<SDL_Vertex> m_vertices;
    std::vector<int> m_indices;
    SDL_Texture* m_batchTexture = nullptr;
    SDL_BlendMode m_batchBlend = SDL_BLENDMODE_BLEND;
    std::vector<SDL_Rect> m_clips;
    SDL_Rect m_target{0, 0, 0, 0}; // the whole output, in pixels
};

} // namespace eng
