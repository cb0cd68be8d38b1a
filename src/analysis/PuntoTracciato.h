#pragma once

// One tracked point: the spot found in one analysed frame, the stone's limits
// on the spot's row and the values derived from them.
class PuntoTracciato
{
public:
    static constexpr float correzione = 0.0f;

    int x = 0;
    int y = 0;
    bool noBestPoint = false;
    int limiteSx = 0;
    int limiteDx = 0;
    int dimensioneSasso = 0;
    int erroreSx = 0;
    float distanzaRelativa = 0.0f;
    int frameNum = 0;

    PuntoTracciato() = default;

    // Stores the spot, the limits and the frame counter and derives the
    // stone's width, the distance from the left limit and the relative
    // position (0 on the left limit, -1 on the right one). Leaves noBestPoint.
    void setVal(int xVal, int yVal, int limiteSxVal, int limiteDxVal, int frameNumVal);
    void setValNoBestPoint(bool noBestPointVal);
};
