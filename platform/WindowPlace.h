#pragma once

class QWidget;

// Keeps a top-level window, frame and title bar included, on the screen it opens on: a size
// or place remembered from a larger screen or another scale is reduced and moved, never left
// hanging off the edge.
void keepOnScreen(QWidget* window);
