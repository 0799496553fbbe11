#pragma once

#include <string>

// Texts of the simulator's output, written out here rather than taken from
// the program's own header, so that a text changed by mistake fails a test.
inline const std::string kPrompts =
    "Enter the no. of processes : 1.SJF\n 2.SRTF\n 3.EXIT\n\n Enter choice";
inline const std::string kSrtfPrompt = "Enter the arrival time and burst time of each process ";
inline const std::string kListingHeader = "\nGiven processes with their id";
inline const std::string kHeadingSjf = "Policy: SJF (shortest job first)";
inline const std::string kHeadingSrtf = "Policy: SRTF (shortest remaining time first)";

// Why a workload, a trace or answers whose lines end in CR alone are refused.
inline const std::string kCrOnlyMessage =
    "the lines end in a carriage return alone (CR, no LF): convert them to LF or CR LF line ends";
