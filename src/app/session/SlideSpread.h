#pragma once

class SlideModel;

// The figures of the slides shown, taken together: how consistent the slides
// were.
struct FigureSpread
{
    // Slides with the figure.
    int count = 0;
    double mean = 0.0;
    // The sample standard deviation (n - 1); 0 for fewer than two slides.
    double deviation = 0.0;
    double low = 0.0;
    double high = 0.0;
};

struct SlideSpread
{
    // Slides shown.
    int slides = 0;
    FigureSpread speed;    // metres per second
    FigureSpread turnRate; // degrees per second
    FigureSpread turns;
};

// Over the model's visible slides.
SlideSpread spreadOfVisible(const SlideModel& model);
