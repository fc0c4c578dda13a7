/*
 * Supplies the operating manual shown on the manual screen as one fixed text, built from a single
 * literal with nothing filled in at run time. The method is static, so the text can be had without
 * building the window.
 */
#include "manual/manual.h"

namespace wl {

// The operating manual, one paragraph line after another; shown read-only.
QString Manual::manualText() {
    // A raw string literal keeps each line break, blank line and double quote as typed, so
    // paragraphs and list lines appear as laid out here and the quoted titles need no escaping; a
    // closing parenthesis followed by a double quote would end it early. Titles and captions
    // quoted here, such as "Measure Boat Path Deviation", "Record Deviation" and "Abort
    // Measurement", match those set in measure.cpp, so renaming such a control calls for the same
    // change here. The frame counts are fixed arithmetic (16 seconds at 30 frames a second gives
    // 480), not computed.
    return QStringLiteral(R"(Wakeline Manual
Edition of December 2026
Written and maintained by the Wakeline development team

INTRODUCTION

Wakeline checks, from a video recording of a slalom pass, whether the tow boat
was driven straight enough for the pass to stand as a record. The camera stands
at one end of the course, behind the gate, and films the whole pass along the
course. From the recording the program measures how far the centre of the boat
was from the centre line of the course, at each of the six buoys and through the
course, and compares the deviations with the maximum limits for a record: a
limit for the deviation at each buoy and a limit for the deviation added up
(cumulative) from the entrance gate through each buoy.

The measurement is photogrammetric. The four gate buoys at the two ends of the
course have surveyed positions on the water. When you mark them on one frame of
the video, the program works out how the flat water surface appears in the
picture (a plane projective transform). From then on every point you mark on
the water in the picture can be turned into metres on the course: across the
course, and along it from the entrance gate.

For a record check the boat path is not measured in every frame. What matters
is the boat's position while the skier approaches each buoy, so the program
examines the last 4 metres of boat travel before the skier reaches the line of
each buoy. The boat is then ahead of the skier by a distance that depends on the
line length, so the frames that are measured depend on the line length you
choose. The shorter the line, the closer to the buoy the measured stretch is.

How many frames are measured depends on the frame rate of the recording. A boat
at record speed covers the 259 metres from gate to gate in about 16 seconds.
A capture at 10 frames a second therefore holds about 160 frames of the pass and
2 or 3 frames for each buoy, about 15 frames in all. A capture at
30 frames a second holds about 480 frames of the pass and 7 or 8 frames for
each buoy, about 45 frames in all. A full path measurement of every frame measures all of
them, or every second, third or sixth frame when you choose a frame interval.

HOW THE PROGRAM WORKS

The program leads you through its screens in this order: the Start Screen, the
Video Screen, the Setup Screen, back to the Video Screen, the Measurement
Screen, the Video Screen again and the Results Screen. Each is a window with a
title of its own: the Start Screen is "Wakeline Version 20.0", the Video
Screen "Start and End Frame Selection Window", the Setup Screen "Grid Setup",
the Measurement Screen "Measure Boat Path Deviation" and the Results Screen
"Slalom Pass Deviation".

Start Screen

Type the pass details: skier name, tournament, location, date, boat and
driver. They appear at the top of the report. Then choose:
- Line Length: the rope length of the pass, from 18.25 down to 9.25 metres.
- Measurement Method: Full Record Path measures every frame of each buoy's
  stretch; Short Record Path measures every second one of them; Full Path
  Every Frame measures the whole pass from the starting to the ending frame at
  the chosen Frame Interval (1, 2, 3 or 6 frames).
- Boat Direction: whether the boat comes toward the camera or goes away
  from it during the pass.
Name the video file of the pass with Browse, or type its full path in File
Name. Press Next Screen to go on to the Video Screen.

Video Screen

The Video Screen (the window "Start and End Frame Selection Window") shows the
pass video. Step Back and Step FWD move one frame at a time; the Selected Frame
box shows the frame on screen. The start panel plays the run-up to the starting
frame at a chosen speed, and Review replays any stretch between two points you
choose. Proceed as follows:
1. Find a frame in which all four gate buoys are clearly visible and press
   Select Setup. This frame is used to calibrate the course.
2. Find the frame in which the boat's pylon is level with the entrance gate
   buoys and press Select Start.
3. Find the frame in which the pylon is level with the exit gate buoys and
   press Select Ending. The ending frame must lie more than 100 frames after
   the starting frame.
4. Press Proceed to Setup. The setup frame is shown on the Setup Screen.

Setup Screen

If this camera position has been calibrated before and has not moved, load its
setup data file with Load Setup Data File; a standard setup file for your
course is a good start. Otherwise mark the buoys yourself:
1. Choose a buoy under Gate Buoy Selection (upper left, upper right, lower
   left, lower right) and click on the picture where the buoy meets the water.
2. Use the Micro-Adjust arrows to move the mark one screen pixel at a time
   until it sits exactly at the water line in the centre of the buoy.
3. Repeat for the other three buoys. Lock Grid Buoys moves all four marks
   together when the whole picture has shifted.
4. Check the survey positions of the four buoys and press Complete. A smiling
   face shows that the setup is valid.
5. Save the setup under a new name with Save Data Setup File, so that the
   next pass from the same camera position can load it.
6. Draw Buoys and Show Course draw the marks and the course over the picture
   to check the calibration by eye, and Accuracy shows how many metres one
   screen pixel covers across the course at points along the course.
Leave the Setup Screen with Exit to return to the Video Screen.

Video Screen

Press Proceed to Measure. The program now checks that the setup is valid and
that the starting and ending frames are set, and begins the measurement.

Measurement Screen

The program moves between the Video Screen and the Measurement Screen by
itself: for each measuring point it shows the frame on the Measurement Screen
with a horizontal line at the point's position along the course.
- Use the Right and Left arrow keys to move the vertical measuring line onto
  the centre of the boat, on the pylon. Each press moves it one screen pixel.
- Use the Up and Down arrow keys to move the top of the measuring line.
- The deviation from the course centre is shown in metres as you move.
- Press Record Deviation to record it and go on to the next frame; Resample
  Frame shows the same frame again; Abort Measurement stops without results.
- Boat Edge Markers show half the boat width to each side of the line; use
  them with care when the boat is turned.
- Auto-Advance records each frame after the number of seconds you set.
The line stays where you left it, so from one frame to the next only small
corrections are needed. When the last frame is recorded the program says that
the measurement is complete.

Video Screen

Press Display Results to see the results of the measurement.

Results Screen

The Results Screen shows the report: the pass details, and for a record check
the deviation at each buoy and the cumulative deviation through it, with a
warning wherever a limit is exceeded ("+" is towards the buoy, "-" away from
it); for a full path measurement the mean and largest deviations from the
centre line and from the best-fit line, and the share of frames left of, within
and right of the centre band. The report is added to the day's result log, and
Save Result File saves it under a name you choose.
The graph beside the report shows the boat path down the course with the six
buoys marked. Its box spans 20 cm on each side of the centre line; the dotted
lines mark 10 cm. Read and Display Results File draws a saved result file
over the graph in a colour you choose, to compare passes.
Return goes back to the Video Screen, and Return to Start there goes back to
the Start Screen for the next pass.)");
}

}  // namespace wl
