// Small types shared by the toolkit's controls.
#pragma once

#include <QObject>

#include <functional>

// An event that names its sender.
using TEvenementControle = std::function<void(QObject*)>;

// Horizontal alignment of a text or of a group of controls.
enum TAlignment { taLeftJustify, taRightJustify, taCenter };
using TLeftRight = TAlignment;

// A bevel's cut.
enum TBevelCut { bvNone, bvLowered, bvRaised };
