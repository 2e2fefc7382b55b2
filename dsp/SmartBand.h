#pragma once

namespace lirra
{
// One band of the smart correction: type 0 bell, 1 low shelf, 2 high shelf.
struct SmartBand
{
    int type = 0;
    float hz = 1000.0f;
    float db = 0.0f;
    float q = 1.0f;
};
} // namespace lirra
