#pragma once
// Files of the game textures DevIL reads, made here from their published layouts. Each holds the
// quadrants of fixtures::quadrants() as colour indices; without its pixels, it is its header (and
// the table a model's header points to) claiming the sides given, and nothing more.
#include <QByteArray>
#include <QList>
#include <QSize>

namespace gametextures {

// A Homeworld texture: its header, a byte a pixel, then its palette of 256 colours.
QByteArray homeworld(int width, int height, bool withPixels = true);

// A Quake II texture: its header, then four levels, each at half the sides of the one before. Its
// colours are the game's own palette, which the file does not hold.
QByteArray quake2(int width, int height, bool withPixels = true);

// A Half-Life model holding textures of these sides, each its pixels and its palette; the first
// shows the quadrants, the others one colour.
QByteArray halfLifeModel(const QList<QSize>& textures, bool withPixels = true);

} // namespace gametextures
