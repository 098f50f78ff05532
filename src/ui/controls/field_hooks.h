#pragma once
// Hooks a field-bound control offers in place of the model's own write and increment entries.
#include <cstdint>
#include <functional>

#include "model/field_kind.h"
#include "ui/controls/field_text.h"

class QWidget;

namespace kyt {

class TVornObject;

// Takes a value the operator entered for the field; answers whether it was accepted.
using TsaSetField = std::function<bool(QWidget* sender, TVornObject* object, const TFieldValue& value,
                                       std::uint32_t fieldId, TSFieldKind kind)>;
// Takes a step of the field (wheel or drag); answers whether the field changed.
using TsaIncField = std::function<bool(QWidget* sender, TVornObject* object, std::int32_t incX, std::int32_t incY,
                                       std::uint32_t fieldId, TSFieldKind kind)>;

}  // namespace kyt
