#pragma once
// The numbered texts of Vantor32.RES by name. Code says TextId::PortLabel,
// never 114; the numbers stay the file's keys.
//
// To name another text: add its line to resources/Vantor32.RES (numbers 9900
// and up are this program's own), then one X(Name, number) line below, in
// number order. vantor_texts_tests fails when a named number is missing from
// the shipped file or named twice.

#include <string_view>

namespace vantor {

// X(name, number): the text as Vantor32.RES ships it follows in the comment.
#define VANTOR_NAMED_TEXTS(X)                                                                          \
    X(ProgramName, 101)                /* Vantor Interface */                                          \
    X(ProgramTitle, 102)               /* Tarsel (the caption of every box) */                         \
    X(Version, 103)                    /* Version */                                                   \
    X(About, 104)                      /* About */                                                     \
    X(CompassIdLabel, 105)             /* Compass ID: */                                               \
    X(OcxVersionLabel, 106)            /* OCX Version: */                                              \
    X(PortLabel, 114)                  /* Port: */                                                     \
    X(BaudRateLabel, 115)              /* Baud Rate: */                                                \
    X(UnitIdLabel, 116)                /* Unit ID: */                                                  \
    X(AnglesLabel, 118)                /* Angles: */                                                   \
    X(TypeCcd, 119)                    /* CCD */                                                       \
    X(TypeHdg, 120)                    /* HDG */                                                       \
    X(TypeHdt, 121)                    /* HDT */                                                       \
    X(TypeHpr, 122)                    /* HPR */                                                       \
    X(TypeAscii, 123)                  /* Ascii */                                                     \
    X(TypeRcd, 124)                    /* RCD */                                                       \
    X(TypeXdr, 125)                    /* XDR */                                                       \
    X(OkButton, 150)                   /* &OK */                                                       \
    X(CancelButton, 151)               /* &Cancel */                                                   \
    X(ClearDisplayButton, 152)         /* Clear &Display */                                            \
    X(NewLogFileButton, 153)           /* &New Log File */                                             \
    X(CloseWindowButton, 154)          /* &Close Window */                                             \
    X(CloseButton, 155)                /* &Close */                                                    \
    X(BrowseButton, 156)               /* &Browse... */                                                \
    X(ApplyButton, 157)                /* &Apply */                                                    \
    X(ClearVRefButton, 159)            /* Clear &VRef */                                               \
    X(ApplyNewButton, 160)             /* &Apply New */                                                \
    X(ReadDataButton, 161)             /* &Read Data */                                                \
    X(StopButton, 162)                 /* &Stop */                                                     \
    X(SampleButton, 163)               /* &Sample */                                                   \
    X(RemoveButton, 164)               /* &Remove */                                                   \
    X(StartCapture, 165)               /* Start Capture */                                             \
    X(StopCapture, 166)                /* Stop Capture */                                              \
    X(StartButton, 167)                /* &Start */                                                    \
    X(FinishButton, 168)               /* &Finish */                                                   \
    X(CancelResultsButton, 172)        /* Cance&l */                                                   \
    X(HelpButton, 174)                 /* &Help */                                                     \
    X(IntroCaption, 200)               /* Communication Details */                                     \
    X(IntroPort, 201)                  /* Comm &Port */                                                \
    X(IntroPortTip, 202)               /* Communication Port to be used */                             \
    X(IntroBaud, 203)                  /* &Baud Rate */                                                \
    X(IntroBaudTip, 204)               /* Baud Rate at which to communicate with compass */            \
    X(MenuDisplay, 300)                /* &Display */                                                  \
    X(MenuViewInterface, 301)          /* &View Interface */                                           \
    X(MenuMonitorNmea, 302)            /* &Monitor NMEA Sentences */                                   \
    X(MenuViewLog, 303)                /* View &Log */                                                 \
    X(MenuTuneLog, 304)                /* &Tune Log */                                                 \
    X(MenuCloseWindow, 305)            /* Close &Window */                                             \
    X(MenuRestore, 306)                /* &Restore Default Window Size and Position */                 \
    X(MenuExit, 307)                   /* E&xit */                                                     \
    X(MenuDiagnostics, 310)            /* &Diagnostics */                                              \
    X(MenuTuneParameters, 311)         /* &Tune Parameters */                                          \
    X(MenuZReference, 312)             /* Capture/Clear &Z Reference */                                \
    X(MenuCalibration, 313)            /* Perform Magnetic &Calibration */                             \
    X(MenuForceReset, 315)             /* Force &Reset */                                              \
    X(MenuStrobeMode, 316)             /* &Strobe Mode */                                              \
    X(MenuCapture, 317)                /* &Capture */                                                  \
    X(MenuConnect, 320)                /* Connect to Comp&ass */                                       \
    X(MenuOptions, 322)                /* &Options */                                                  \
    X(MenuExtended, 324)               /* Modify &Extended Settings */                                 \
    X(MenuWindow, 330)                 /* &Window */                                                   \
    X(MenuCascade, 331)                /* &Cascade */                                                  \
    X(MenuTile, 332)                   /* &Tile */                                                     \
    X(MenuArrangeIcons, 333)           /* &Arrange Icons */                                            \
    X(MenuHelp, 340)                   /* &Help */                                                     \
    X(MenuHelpContents, 341)           /* &Contents */                                                 \
    X(MenuHelpSearch, 342)             /* &Search for Help on... */                                    \
    X(MenuHelpHowTo, 343)              /* &How to Use Help */                                          \
    X(MenuAbout, 344)                  /* &About */                                                    \
    X(ToolInterface, 400)              /* Interface */                                                 \
    X(ToolInterfaceTip, 401)           /* View Interface */                                            \
    X(ToolNmea, 402)                   /* NMEA */                                                      \
    X(ToolNmeaTip, 403)                /* Monitor NMEA Sentences */                                    \
    X(ToolLog, 404)                    /* Log */                                                       \
    X(ToolLogTip, 405)                 /* Log File */                                                  \
    X(ToolTune, 406)                   /* Tune */                                                      \
    X(ToolTuneTip, 407)                /* Tune Parameters */                                           \
    X(ToolReset, 408)                  /* Reset */                                                     \
    X(ToolResetTip, 409)               /* Reset Tarsel */                                              \
    X(ToolMode, 410)                   /* Mode */                                                      \
    X(ToolModeTip, 411)                /* Operating Mode:  Strobe or Run */                            \
    X(ToolCapture, 412)                /* Capture */                                                   \
    X(ToolCaptureTip, 413)             /* Capture NMEA Sentences */                                    \
    X(ToolConnect, 416)                /* Connect */                                                   \
    X(ToolConnectTip, 417)             /* Connect to Compass */                                        \
    X(ToolHelp, 420)                   /* Help */                                                      \
    X(ToolHelpTip, 421)                /* Help */                                                      \
    X(CommLogCaption, 500)             /* Comm Log File */                                             \
    X(LogFileTip, 501)                 /* Contents of current log file: */                             \
    X(ClearDisplayTip, 502)            /* Clear the current log file display */                        \
    X(NewLogFileTip, 503)              /* Close the currently open log file and open a new log file */ \
    X(CloseLogTip, 504)                /* Close the log view window */                                 \
    X(LogAllBox, 505)                  /* &Log all NMEA sentences */                                   \
    X(LogAllTip, 506)                  /* Check to log unsolicited NMEA sentences */                   \
    X(ShowLatestBox, 507)              /* &Show most recent entry */                                   \
    X(ShowLatestTip, 508)              /* Check to always position cursor on the most recent entry */  \
    X(EnlargeFontsBox, 509)            /* &Enlarge fonts */                                            \
    X(EnlargeFontsTip, 510)            /* Check to enlarge fonts when resize window */                 \
    X(TuneLogCaption, 511)             /* Tune Log File */                                             \
    X(TuneLogDateTime, 512)            /* ----- Date/Time ----- */                                     \
    X(TuneLogParameter, 513)           /* -- Parameter -- */                                           \
    X(TuneLogOld, 514)                 /* -- Old -- */                                                 \
    X(TuneLogNew, 515)                 /* -- New -- */                                                 \
    X(TuneLogResult, 516)              /* -- Result -- */                                              \
    X(LiveDisplayCaption, 600)         /* View Interface */                                            \
    X(LiveHeading, 601)                /* Heading */                                                   \
    X(LivePitch, 602)                  /* Pitch */                                                     \
    X(LiveRoll, 603)                   /* Roll */                                                      \
    X(StrobeWarning, 604)              /* Compass is in STROBE mode */                                 \
    X(ExtendedCaption, 650)            /* Modify Extended Settings */                                  \
    X(SettingLabel, 651)               /* Setting: */                                                  \
    X(SettingTip, 652)                 /* Select the setting to read or change */                      \
    X(ValueLabel, 653)                 /* Value: */                                                    \
    X(ValueTip, 654)                   /* Raw value of the selected setting */                         \
    X(DescriptionLabel, 655)           /* Description: */                                              \
    X(DescriptionTip, 656)             /* What the selected setting does */                            \
    X(MinimumLabel, 657)               /* Minimum Value: */                                            \
    X(MinimumTip, 658)                 /* Smallest value the setting accepts */                        \
    X(MaximumLabel, 659)               /* Maximum Value: */                                            \
    X(MaximumTip, 660)                 /* Largest value the setting accepts */                         \
    X(CategoryLabel, 661)              /* Category: */                                                 \
    X(CategoryAll, 662)                /* All */                                                       \
    X(MonitorCaption, 700)             /* NMEA Sentences */                                            \
    X(HdgRate, 701)                    /* HDG Rate */                                                  \
    X(HdgHeading, 702)                 /* Heading */                                                   \
    X(HdgDeviation, 703)               /* Deviation */                                                 \
    X(HdgDevDirection, 704)            /* Dev. Direction */                                            \
    X(HdgVariation, 705)               /* Variation */                                                 \
    X(HdgVarDirection, 706)            /* Var. Direction */                                            \
    X(HdgTip, 707)                     /* Latest Heading, Deviation, Variation sentence */             \
    X(XdrRate, 710)                    /* XDR Rate */                                                  \
    X(XdrPitch, 711)                   /* Pitch */                                                     \
    X(XdrRoll, 712)                    /* Roll */                                                      \
    X(XdrMagX, 713)                    /* Mag X */                                                     \
    X(XdrMagY, 714)                    /* Mag Y */                                                     \
    X(XdrMagZ, 715)                    /* Mag Z */                                                     \
    X(XdrMagT, 716)                    /* Mag T */                                                     \
    X(XdrTip, 717)                     /* Latest Transducer sentence */                                \
    X(RcdRate, 720)                    /* RCD Rate */                                                  \
    X(RcdTiltAp, 721)                  /* Tilt Ap */                                                   \
    X(RcdTiltAm, 722)                  /* Tilt Am */                                                   \
    X(RcdMagA, 723)                    /* Mag A */                                                     \
    X(RcdMagB, 724)                    /* Mag B */                                                     \
    X(RcdMagC, 725)                    /* Mag C */                                                     \
    X(RcdTiltBp, 726)                  /* Tilt Bp */                                                   \
    X(RcdTiltBm, 727)                  /* Tilt Bm */                                                   \
    X(RcdMagAsr, 728)                  /* Mag Asr */                                                   \
    X(RcdMagBsr, 729)                  /* Mag Bsr */                                                   \
    X(RcdMagCsr, 730)                  /* Mag Csr */                                                   \
    X(RcdTip, 731)                     /* Latest Raw Compass Data sentence */                          \
    X(HdtRate, 740)                    /* HDT Rate */                                                  \
    X(HdtHeading, 741)                 /* True Heading */                                              \
    X(HdtTip, 742)                     /* Latest True Heading sentence */                              \
    X(HprRate, 750)                    /* HPR Rate */                                                  \
    X(HprHeading, 751)                 /* Heading */                                                   \
    X(HprHeadingStatus, 752)           /* Head. Status */                                              \
    X(HprPitch, 753)                   /* Pitch */                                                     \
    X(HprPitchStatus, 754)             /* Pitch Status */                                              \
    X(HprRoll, 755)                    /* Roll */                                                      \
    X(HprRollStatus, 756)              /* Roll Status */                                               \
    X(HprTip, 759)                     /* Latest Heading, Tilt, Magnetic sentence */                   \
    X(CcdRate, 760)                    /* CCD Rate */                                                  \
    X(CcdTanP, 761)                    /* Tan P */                                                     \
    X(CcdTanR, 762)                    /* Tan R */                                                     \
    X(CcdMagX, 763)                    /* Mag X */                                                     \
    X(CcdMagY, 764)                    /* Mag Y */                                                     \
    X(CcdMagZ, 765)                    /* Mag Z */                                                     \
    X(CcdMagTotal, 766)                /* Mag Total */                                                 \
    X(CcdHeading, 767)                 /* Heading */                                                   \
    X(CcdTip, 768)                     /* Latest Conditioned Compass Data */                           \
    X(AsciiRate, 770)                  /* Ascii Rate */                                                \
    X(AsciiHeading, 771)               /* Heading */                                                   \
    X(AsciiTip, 772)                   /* Latest Ascii sentence */                                     \
    X(QueryButton, 780)                /* Query */                                                     \
    X(QueryTip, 781)                   /* Request an NMEA sentence of this type */                     \
    X(CaptureOptionsCaption, 800)      /* Options */                                                   \
    X(OptionsCaptureTitle, 801)        /* Specifications for capturing data */                         \
    X(OptionsAppend, 802)              /* Append */                                                    \
    X(OptionsAppendTip, 803)           /* Check to append captured sentences to existing file (rathe … */\
    X(OptionsFile, 804)                /* File to hold captured sentences */                           \
    X(OptionsFileTip, 805)             /* Specify text file to which each type of captured sentences … */\
    X(OptionsSeries, 806)              /* Files in Series */                                           \
    X(OptionsSeriesTip, 807)           /* Maintain series of x files (appends -x to base filename) */  \
    X(OptionsTabs, 808)                /* Capture|Calibration */                                       \
    X(Cal3dTitle, 809)                 /* Settings for 3D Continuous calibration */                    \
    X(Cal3dReadings, 810)              /* Number of readings */                                        \
    X(Cal3dReadingsTip, 811)           /* Number of readings collected for one 3D Continuous calibra … */\
    X(Cal3dRotation, 812)              /* Rotation Time (minutes) */                                   \
    X(Cal3dRotationTip, 813)           /* Minutes the compass takes for one full rotation */           \
    X(Cal3dNoise, 814)                 /* Maximum Noise Level */                                       \
    X(Cal3dNoiseTip, 815)              /* Largest noise level accepted while readings are collected */ \
    X(CalMultiTitle, 816)              /* Settings for Multi-Step calibration */                       \
    X(CalMultiSamples, 817)            /* Number of sample measurements to average */                  \
    X(CalMultiSamplesTip, 818)         /* Readings averaged for each sample of a Multi-Step calibrat … */\
    X(DisabledCalibrating, 819)        /* ...Disabled while calibrating... */                          \
    X(MissingRegistry, 820)            /* ...Changes not allowed - Missing registry entries... */      \
    X(ZReferenceCaption, 900)          /* Capture/Clear Z Reference */                                 \
    X(ZRefInstruction, 901)            /* Locate the compass in an open place away from large m … */   \
    X(ZReferenceLabel, 902)            /* Z Reference */                                               \
    X(NowColumn, 903)                  /* Now */                                                       \
    X(NewColumn, 904)                  /* New */                                                       \
    X(ZRefNowTip, 905)                 /* Current Z Reference */                                       \
    X(ZRefNewTip, 906)                 /* Suggested Z Reference */                                     \
    X(ZRefReadingsLabel, 907)          /* Number of readings to be taken */                            \
    X(ZRefTotalLabel, 908)             /* Total Z Reference readings */                                \
    X(ZRefIgnoredLabel, 909)           /* Ignored readings */                                          \
    X(ZRefReadingsTip, 910)            /* Number of level readings averaged for the new Z Refer … */   \
    X(ZRefUnitsLabel, 911)             /* Units per vertical division on graph */                      \
    X(ZRefUnitsTip, 912)               /* Doesn't take effect until next time graph is drawn */        \
    X(ZRefUpdateGraph, 913)            /* Update Graph Automatically */                                \
    X(ZRefUpdateGraphTip, 914)         /* Check to redraw the graph after every reading */             \
    X(CalibrationCaption, 925)         /* Magnetic Calibration */                                      \
    X(CalReadingsLabel, 926)           /* Readings: */                                                 \
    X(CausesLabel, 927)                /* Status change notifications (latest at top) */               \
    X(MethodLabel, 928)                /* Method */                                                    \
    X(Method3D, 929)                   /* 3D Continuous */                                             \
    X(MethodMultiStep, 930)            /* Multi-Step */                                                \
    X(OldColumn, 933)                  /* Old */                                                       \
    X(CalNewColumn, 934)               /* New */                                                       \
    X(XOffsetLabel, 935)               /* X offset */                                                  \
    X(YOffsetLabel, 936)               /* Y offset */                                                  \
    X(ZOffsetLabel, 937)               /* Z offset */                                                  \
    X(MagTotalSigma, 939)              /* MagTotal 3 sigma */                                          \
    X(CalZReference, 941)              /* Z Reference */                                               \
    X(NoVRef, 942)                     /* No VRef */                                                   \
    X(MagZSigma, 943)                  /* Mag Z 3 sigma */                                             \
    X(MagVSigma, 944)                  /* Mag V 3 sigma */                                             \
    X(AveragePitch, 945)               /* Average Pitch (degrees) */                                   \
    X(AverageRoll, 946)                /* Average Roll (degrees) */                                    \
    X(Discarded, 947)                  /* Discarded */                                                 \
    X(Samples, 948)                    /* Samples */                                                   \
    X(TuneCaption, 1000)               /* Tune Parameters */                                           \
    X(TabGeneral, 1001)                /* General */                                                   \
    X(TabTilt, 1002)                   /* Tilt */                                                      \
    X(TabMagnetic, 1003)               /* Magnetic */                                                  \
    X(TabSerial, 1004)                 /* Serial Output */                                             \
    X(DeviationLabel, 1010)            /* Deviation angle */                                           \
    X(DeviationTip, 1011)              /* Magnetic deviation of the installation (+ = W) */            \
    X(VariationLabel, 1012)            /* Variation angle */                                           \
    X(VariationTip, 1013)              /* Magnetic variation at this location (+ = W) */               \
    X(AngleUnitsLabel, 1014)           /* Degrees or Mils */                                           \
    X(DegreesTip, 1016)                /* Report angles in degrees */                                  \
    X(MilsTip, 1018)                   /* Report angles in mils */                                     \
    X(LedLabel, 1023)                  /* Enable Status LED */                                         \
    X(StrobeTimeLabel, 1025)           /* Strobe Mode Averaging Time */                                \
    X(StrobeTimeTip, 1026)             /* Time over which each strobe mode reading is averaged */      \
    X(LFactorLabel, 1028)              /* L Factor */                                                  \
    X(LFactorTip, 1029)                /* Heading changes up to this angle are smoothed (0 = no smo… */\
    X(ResetLevelLabel, 1030)           /* s&L filter reset level */                                    \
    X(ResetLevelTip, 1031)             /* When D is above this angle, reset IIR filters (0 to disable) */\
    X(SFactorLabel, 1032)              /* S Factor */                                                  \
    X(SFactorTip, 1033)                /* Share of each small heading change taken per measurement */  \
    X(IrrelevantWhileL, 1043)          /* (Irrelevant while L factor = 0) */                           \
    X(Degrees, 1048)                   /* Degrees */                                                   \
    X(Mils, 1049)                      /* Mils */                                                      \
    X(OutputMode, 1050)                /* Output Mode */                                               \
    X(ModeRun, 1051)                   /* Run */                                                       \
    X(ModeStop, 1052)                  /* Stop */                                                      \
    X(PitchOffsetLabel, 1101)          /* Pitch */                                                     \
    X(PitchOffsetTip, 1102)            /* Offset added to the reported pitch */                        \
    X(RollOffsetLabel, 1103)           /* Roll */                                                      \
    X(RollOffsetTip, 1104)             /* Offset added to the reported roll */                         \
    X(AutoZeroCheckTip, 1106)          /* Check to adjust when AutoZero */                             \
    X(AutoZero, 1108)                  /* Auto Zero */                                                 \
    X(SeparateMagTcLabel, 1110)        /* Use Different Mag TC */                                      \
    X(TiltTcLabel, 1112)               /* TC1 time constant */                                         \
    X(TiltTcTip, 1113)                 /* Time constant of the tilt filter */                          \
    X(TiltAlarmLabel, 1115)            /* Pitch/roll alarm */                                          \
    X(TiltAlarmTip, 1116)              /* Pitch or roll beyond this angle raises the alarm */          \
    X(TiltWarnLabel, 1117)             /* Pitch/roll warn */                                           \
    X(TiltWarnTip, 1118)               /* Pitch or roll beyond this angle raises the warning */        \
    X(ScaleAdjustLabel, 1119)          /* Scale Adjust */                                              \
    X(ScaleAdjustTip, 1120)            /* Scale factor of the tilt sensor */                           \
    X(ScaleAdjustNote, 1121)           /* (1.000 means no adjustment) */                               \
    X(Revert, 1125)                    /* Revert */                                                    \
    X(MagXLabel, 1201)                 /* X */                                                         \
    X(MagXTip, 1202)                   /* Hard-iron offset of the X magnetometer */                    \
    X(MagYLabel, 1203)                 /* Y */                                                         \
    X(MagYTip, 1204)                   /* Hard-iron offset of the Y magnetometer */                    \
    X(MagZLabel, 1205)                 /* Z */                                                         \
    X(MagZTip, 1206)                   /* Hard-iron offset of the Z magnetometer */                    \
    X(UserZLabel, 1207)                /* User Z */                                                    \
    X(GainLabel, 1209)                 /* Gain */                                                      \
    X(GainTip, 1210)                   /* Gain of the magnetometer amplifier */                        \
    X(ZRefLabel, 1211)                 /* Zref */                                                      \
    X(ZRefTip, 1212)                   /* Vertical field reference (32767 = none) */                   \
    X(MagLimitsLabel, 1213)            /* Mag Limits */                                                \
    X(MagTcLabel, 1214)                /* TCM Constant */                                              \
    X(MagTcTip, 1215)                  /* Time constant of the magnetic filter */                      \
    X(MagHighAlarmLabel, 1217)         /* Mag high alarm */                                            \
    X(MagHighAlarmTip, 1218)           /* Total field above this level raises the alarm */             \
    X(MagHighWarnLabel, 1219)          /* Mag high warn */                                             \
    X(MagHighWarnTip, 1220)            /* Total field above this level raises the warning */           \
    X(MagLowWarnLabel, 1221)           /* Mag low warn */                                              \
    X(MagLowWarnTip, 1222)             /* Total field below this level raises the warning */           \
    X(MagLowAlarmLabel, 1223)          /* Mag low alarm */                                             \
    X(MagLowAlarmTip, 1224)            /* Total field below this level raises the alarm */             \
    X(GainXLabel, 1225)                /* X */                                                         \
    X(GainXyLabel, 1227)               /* Xy */                                                        \
    X(GainYLabel, 1231)                /* Y */                                                         \
    X(GainYxLabel, 1233)               /* Yx */                                                        \
    X(MagUnitsLabel, 1244)             /* Magnetometer Units */                                        \
    X(MagUnitsTip, 1245)               /* Magnetometer counts per unit of field */                     \
    X(AlwaysSetResetLabel, 1246)       /* Always Set/Reset */                                          \
    X(AlwaysSetResetTip, 1247)         /* Check to set and reset the magnetometer before every reading */\
    X(BaudLabel, 1300)                 /* Baud Rate */                                                 \
    X(BaudTip, 1301)                   /* Baud rate of the compass's serial port (takes effect afte… */\
    X(RatesHeading, 1302)              /* Output Rates (sentences per minute) */                       \
    X(RateCcdLabel, 1303)              /* CCD */                                                       \
    X(RateHdgLabel, 1304)              /* HDG */                                                       \
    X(RateHdtLabel, 1305)              /* HDT */                                                       \
    X(RateHprLabel, 1306)              /* HPR */                                                       \
    X(RateAsciiLabel, 1307)            /* Ascii */                                                     \
    X(RateRcdLabel, 1308)              /* RCD */                                                       \
    X(RateXdrLabel, 1309)              /* XDR */                                                       \
    X(RateTip, 1310)                   /* Sentences the compass sends per minute without being asked */\
    X(CaptureTypeHeading, 1312)        /* Type */                                                      \
    X(CaptureRecordHeading, 1313)      /* Record */                                                    \
    X(CaptureCountHeading, 1314)       /* Number of Sentences to Record */                             \
    X(CaptureYesTip, 1315)             /* Record sentences of this type */                             \
    X(CaptureNoTip, 1316)              /* Do not record sentences of this type */                      \
    X(CaptureCountTip, 1317)           /* 0 means capture until stop clicked */                        \
    X(XdrHeading, 1318)                /* XDR Contents */                                              \
    X(XdrPitchLabel, 1319)             /* Pitch */                                                     \
    X(XdrRollLabel, 1320)              /* Roll */                                                      \
    X(XdrMagXLabel, 1321)              /* MagX */                                                      \
    X(XdrMagYLabel, 1322)              /* MagY */                                                      \
    X(XdrMagZLabel, 1323)              /* MagZ */                                                      \
    X(XdrFlagTip, 1324)                /* Values the XDR sentence carries */                           \
    X(DisabledCapturing, 1325)         /* ...Disabled while capturing... */                            \
    X(XdrMagTLabel, 1326)              /* MagT */                                                      \
    X(ErrorLabel, 9002)                /* Error */                                                     \
    X(ExitQuestion, 9003)              /* Are you sure that you want to exit the application? */       \
    X(SpecifyPort, 9005)               /* Please specify communication port */                         \
    X(ClearDisplayQuestion, 9006)      /* Are you sure that you want to clear the log display? */      \
    X(LogNotCleared, 9007)             /* The log file will NOT be cleared. */                         \
    X(NewLogFileQuestion, 9008)        /* Are you sure that you want to close the current log file a … */\
    X(LogCreateFailed, 9009)           /* Unable to create log file. */                                \
    X(LogWriteFailed, 9010)            /* Error occurred while writing to log file. */                 \
    X(PortInitFailed, 9011)            /* Error occurred while initializing communications port. */    \
    X(ControlInitFailed, 9012)         /* Error occurred while initializing Tarsel */                  \
    X(SaveChangesQuestion, 9013)       /* Do you wish to save the current changes? */                  \
    X(SpecifyFileName, 9014)           /* Please specify a valid file name. */                         \
    X(RetryText, 9019)                 /* Retrying to send sentence */                                 \
    X(ReadCcdRateFailed, 9025)         /* Error reading CCD Rate */                                    \
    X(ReadHdgRateFailed, 9026)         /* Error reading HDG Rate */                                    \
    X(ReadHdtRateFailed, 9027)         /* Error reading HDT Rate */                                    \
    X(ReadHprRateFailed, 9028)         /* Error reading HPR Rate */                                    \
    X(ReadAsciiRateFailed, 9029)       /* Error reading Ascii Rate */                                  \
    X(ReadRcdRateFailed, 9030)         /* Error reading RCD Rate */                                    \
    X(ReadXdrRateFailed, 9031)         /* Error reading XDR Rate */                                    \
    X(ReadModeFailed, 9032)            /* Error reading Operating Mode */                              \
    X(WriteModeFailed, 9033)           /* Error writing Operating Mode */                              \
    X(ResetFailed, 9034)               /* Error resetting unit */                                      \
    X(InvalidTab, 9035)                /* Invalid Property tab */                                      \
    X(ReadRadixFailed, 9037)           /* Error reading Radix */                                       \
    X(ReadDeviationFailed, 9038)       /* Error reading Deviation angle */                             \
    X(ReadVariationFailed, 9039)       /* Error reading Variation angle */                             \
    X(ReadIgnoreCountFailed, 9041)     /* Error reading Strobe Ignore Count */                         \
    X(QueryCcdFailed, 9042)            /* Error requesting CCD Sentence */                             \
    X(QueryHdgFailed, 9043)            /* Error requesting HDG Sentence */                             \
    X(QueryHdtFailed, 9044)            /* Error requesting HDT Sentence */                             \
    X(QueryHprFailed, 9045)            /* Error requesting HPR Sentence */                             \
    X(QueryRcdFailed, 9047)            /* Error requesting RCD Sentence */                             \
    X(QueryXdrFailed, 9048)            /* Error requesting XDR Sentence */                             \
    X(WriteCcdRateFailed, 9049)        /* Error writing CCD Rate */                                    \
    X(WriteHdgRateFailed, 9050)        /* Error writing HDG Rate */                                    \
    X(WriteHdtRateFailed, 9051)        /* Error writing HDT Rate */                                    \
    X(WriteHprRateFailed, 9052)        /* Error writing HPR Rate */                                    \
    X(WriteAsciiRateFailed, 9053)      /* Error writing Ascii Rate */                                  \
    X(WriteRcdRateFailed, 9054)        /* Error writing RCD Rate */                                    \
    X(WriteXdrRateFailed, 9055)        /* Error writing XDR Rate */                                    \
    X(ReadBaudFailed, 9056)            /* Error reading Baud Rate */                                   \
    X(ReadSerialFailed, 9057)          /* Error reading Serial Number of unit */                       \
    X(ReadAngleUnitsFailed, 9059)      /* Error reading Angle Units */                                 \
    X(WriteDegreesFailed, 9064)        /* Error writing Angle Units (degrees) */                       \
    X(WriteMilsFailed, 9065)           /* Error writing Angle Units (mils) */                          \
    X(ReadTiltTcFailed, 9067)          /* Error reading TC1 time constant */                           \
    X(ReadMagTcFailed, 9068)           /* Error reading TCM time constant */                           \
    X(WriteDeviationFailed, 9069)      /* Error writing Deviation angle */                             \
    X(WriteVariationFailed, 9070)      /* Error writing Variation angle */                             \
    X(WriteTiltTcFailed, 9071)         /* Error writing TC1 time constant */                           \
    X(WriteMagTcFailed, 9072)          /* Error writing TCM time constant */                           \
    X(ValueRequired, 9073)             /* Valid numeric value required */                              \
    X(WriteBaudFailed, 9074)           /* Error writing Baud Rate */                                   \
    X(ReadXdrPitchFailed, 9077)        /* Error reading XDR Pitch flag */                              \
    X(ReadXdrRollFailed, 9078)         /* Error reading XDR Roll flag */                               \
    X(ReadXdrMagXFailed, 9079)         /* Error reading XDR MagX flag */                               \
    X(ReadXdrMagYFailed, 9080)         /* Error reading XDR MagY flag */                               \
    X(ReadXdrMagZFailed, 9081)         /* Error reading XDR MagZ flag */                               \
    X(WriteXdrPitchFailed, 9082)       /* Error writing XDR Pitch flag */                              \
    X(WriteXdrRollFailed, 9083)        /* Error writing XDR Roll flag */                               \
    X(WriteXdrMagXFailed, 9084)        /* Error writing XDR MagX flag */                               \
    X(WriteXdrMagYFailed, 9085)        /* Error writing XDR MagY flag */                               \
    X(WriteXdrMagZFailed, 9086)        /* Error writing XDR MagZ flag */                               \
    X(CaptureNotEnabled, 9087)         /* Capturing is not enabled for any types of sentences.  (See … */\
    X(CaptureReminderSilent, 9088)     /* REMINDER:  When recording sentences that are not turned on … */\
    X(UniqueFileNames, 9090)           /* You must select unique file names for each type of sentence */\
    X(CaptureFilesFailed, 9091)        /* Error creating file(s) to hold captured sentences: */        \
    X(InvalidProperties, 9102)         /* Invalid entries were found in the [Extended Properties] … */ \
    X(EntriesLabel, 9104)              /* Entries: */                                                  \
    X(ReadPropertyFailed, 9105)        /* Error reading selected property */                           \
    X(WritePropertyQuestion, 9106)     /* Do you wish to write the current value to the selected pr… */\
    X(WritePropertyFailed, 9107)       /* Error writing value to selected property */                  \
    X(InvalidPropertyValue, 9108)      /* Invalid value specified for selected property */             \
    X(BelowMinimum, 9109)              /* Specified value is smaller than minimum value allowed */     \
    X(AboveMaximum, 9110)              /* Specified value is larger than maximum value allowed */      \
    X(InvalidCategories, 9111)         /* Invalid entries were found in the [Extended Categories] … */ \
    X(CategoriesLabel, 9112)           /* Categories: */                                               \
    X(ReadZReferenceFailed, 9113)      /* Error reading Z Reference */                                 \
    X(WriteZReferenceFailed, 9114)     /* Error writing Z Reference */                                 \
    X(ClearZReferenceQuestion, 9115)   /* Are you sure that you want to clear the Z Reference? */      \
    X(CancelOperationQuestion, 9116)   /* Are you sure that you want to cancel the current oper … */   \
    X(CountdownText, 9117)             /* Countdown to start:   */                                     \
    X(ReadingData, 9118)               /* Reading data from unit... */                                 \
    X(ResultsNotApplied, 9119)         /* Results have not been applied!  Do you want to apply … */    \
    X(OutOfRange, 9120)                /* Value is out of range! */                                    \
    X(WriteXOffsetFailed, 9121)        /* Error writing X offset */                                    \
    X(WriteYOffsetFailed, 9122)        /* Error writing Y offset */                                    \
    X(WriteZOffsetFailed, 9123)        /* Error writing Z offset */                                    \
    X(WriteUserZFailed, 9124)          /* Error writing User Z offset */                               \
    X(ReadXOffsetFailed, 9125)         /* Error reading X offset */                                    \
    X(ReadYOffsetFailed, 9126)         /* Error reading Y offset */                                    \
    X(ReadZOffsetFailed, 9127)         /* Error reading Z offset */                                    \
    X(ReadUserZFailed, 9128)           /* Error reading User Z offset */                               \
    X(ReadGainFailed, 9135)            /* Error reading Gain */                                        \
    X(WriteGainFailed, 9136)           /* Error writing Gain */                                        \
    X(ReadPitchOffsetFailed, 9137)     /* Error reading Pitch offset */                                \
    X(WritePitchOffsetFailed, 9138)    /* Error writing Pitch offset */                                \
    X(ReadRollOffsetFailed, 9139)      /* Error reading Roll offset */                                 \
    X(WriteRollOffsetFailed, 9140)     /* Error writing Roll offset */                                 \
    X(ReadScaleFailed, 9141)           /* Error reading Scale Adjust */                                \
    X(WriteScaleFailed, 9142)          /* Error writing Scale Adjust */                                \
    X(ReadTiltAlarmFailed, 9143)       /* Error reading Pitch/roll alarm */                            \
    X(WriteTiltAlarmFailed, 9144)      /* Error writing Pitch/roll alarm */                            \
    X(ReadTiltWarnFailed, 9145)        /* Error reading Pitch/roll warn */                             \
    X(WriteTiltWarnFailed, 9146)       /* Error writing Pitch/roll warn */                             \
    X(ReadSeparateTcFailed, 9147)      /* Error reading Use Different Mag TC */                        \
    X(WriteSeparateTcFailed, 9148)     /* Error writing Use Different Mag TC */                        \
    X(ClickSample, 9149)               /* Click Sample Button when heading is stable */                \
    X(ProgressIgnored, 9150)           /* Calibrate Progress event ignored. */                         \
    X(ResetFullBuffer, 9151)           /* Reset due to full buffer. */                                 \
    X(ResetCollectCount, 9152)         /* Reset due to collect count. */                               \
    X(ResetReversal, 9153)             /* Reset due to reversal detected. */                           \
    X(ResetTooQuickly, 9154)           /* Reset because turning too quickly. */                        \
    X(TurnFaster, 9155)                /* Turn faster. */                                              \
    X(ResetMagnetic, 9156)             /* Reset because of magnetic calculation. */                    \
    X(ResetTooSlowly, 9158)            /* Reset because turning too slowly. */                         \
    X(TurnSlower, 9159)                /* Turn slower. */                                              \
    X(CollectionStarted, 9160)         /* Collection started. */                                       \
    X(ResetTooMuchTime, 9161)          /* Reset due to too much time. */                               \
    X(UnknownState, 9162)              /* Unknown state */                                             \
    X(ResultsIgnored, 9163)            /* Calibrate Results event ignored. */                          \
    X(UnexpectedAbortResult, 9164)     /* Unexpected return code from Calibration Abort command */     \
    X(SetupError, 9165)                /* Setup Error */                                               \
    X(SeriesLengthInvalid, 9166)       /* Please specify a valid number of files to maintain in seri … */\
    X(ReadLedFailed, 9167)             /* Error reading Enable Status LED */                           \
    X(WriteLedFailed, 9168)            /* Error writing Enable Status LED */                           \
    X(ReadAvgTimeFailed, 9169)         /* Error reading Strobe mode averaging time */                  \
    X(WriteAvgTimeFailed, 9170)        /* Error writing Strobe mode averaging time */                  \
    X(ReadSFactorFailed, 9171)         /* Error reading S Factor */                                    \
    X(WriteSFactorFailed, 9172)        /* Error writing S Factor */                                    \
    X(ReadLFactorFailed, 9173)         /* Error reading L Factor */                                    \
    X(WriteLFactorFailed, 9174)        /* Error writing L Factor */                                    \
    X(ReadResetLevelFailed, 9175)      /* Error reading Reset Level */                                 \
    X(WriteResetLevelFailed, 9176)     /* Error writing Reset Level */                                 \
    X(Failed, 9177)                    /* FAILED */                                                    \
    X(CloseZReferenceFirst, 9187)      /* Please close the Z Reference dialog before continuing. */    \
    X(CloseTuneFirst, 9188)            /* Please close the Tune dialog before continuing. */           \
    X(CloseExtendedFirst, 9189)        /* Please close the Extended Properties dialog … */             \
    X(CloseCalibrationFirst, 9191)     /* Please close the 3D Calibration dialog … */                  \
    X(NotConnected, 9228)              /* Not connected to compass */                                  \
    X(GainNeedsRecalibration, 9231)    /* Changing Gain requires recalibration. */                     \
    X(GainQuestion, 9232)              /* Are you sure you want to change the Gain? */                 \
    X(NotSpreadEnough, 9233)           /* Unable to compute results because samples are not spr … */   \
    X(NotApplied, 9234)                /* NOT APPLIED */                                               \
    X(NotTransmitting, 9236)           /* Compass is not transmitting data! */                         \
    X(BeginRotation, 9237)             /* Begin rotation before clicking Start */                      \
    X(NoseDown, 9240)                  /* !!! Nose DOWN !!! */                                         \
    X(NoseUp, 9241)                    /* !!! Nose UP !!! */                                           \
    X(RollRight, 9242)                 /* !!! Roll RIGHT !!! */                                        \
    X(RollLeft, 9243)                  /* !!! Roll LEFT !!! */                                         \
    X(InitializingGraph, 9244)         /* Initializing graph... */                                     \
    X(CaptureReminderStrobe, 9246)     /* REMINDER:  With the unit in Strobe mode, you must query fo … */\
    X(InvalidReadingsCount, 9247)      /* Invalid number of readings to be taken  (20 < x <= 10 … */   \
    X(InvalidUnitsPerDiv, 9248)        /* Invalid amount of units per division  (0 < x <= 100) */      \
    X(ClickFinishOrSample, 9249)       /* Click Finish Button or continue taking samples */            \
    X(ReadXdrMagTFailed, 9250)         /* Error reading XDR MagT flag */                               \
    X(WriteXdrMagTFailed, 9251)        /* Error writing XDR MagT flag */                               \
    X(CloseLiveDisplayFirst, 9252)     /* Please close the Interface Display before continuing. */     \
    X(ReadMagHighAlarmFailed, 9253)    /* Error reading Mag high alarm */                              \
    X(WriteMagHighAlarmFailed, 9254)   /* Error writing Mag high alarm */                              \
    X(ReadMagHighWarnFailed, 9255)     /* Error reading Mag high warn */                               \
    X(WriteMagHighWarnFailed, 9256)    /* Error writing Mag high warn */                               \
    X(ReadMagLowWarnFailed, 9257)      /* Error reading Mag low warn */                                \
    X(WriteMagLowWarnFailed, 9258)     /* Error writing Mag low warn */                                \
    X(ReadMagLowAlarmFailed, 9259)     /* Error reading Mag low alarm */                               \
    X(WriteMagLowAlarmFailed, 9260)    /* Error writing Mag low alarm */                               \
    X(MagLimitsOrder, 9261)            /* Mag alarm and warning limits must be in descending order */  \
    X(SFactorZero, 9262)               /* S smoothing factor cannot be 0 when L smoothing factor <> 0 */\
    X(ReadMagUnitsFailed, 9264)        /* Error reading Magnetometer Units */                          \
    X(WriteMagUnitsFailed, 9265)       /* Error writing Magnetometer Units */                          \
    X(ReadSetResetFailed, 9266)        /* Error reading Always Set/Reset */                            \
    X(WriteSetResetFailed, 9267)       /* Error writing Always Set/Reset */                            \
    X(NotEnoughReadings, 9274)         /* Unable to compute results because not enough readings … */   \
    X(ClickFinishToRemove, 9275)       /* Click Finish Button to remove samples before taking m … */   \
    X(CalReadingsInvalid, 9276)        /* Please specify a valid number of readings for 3D Continuou … */\
    X(CalNoiseInvalid, 9277)           /* Please specify a valid Maximum Noise Level for 3D Continuo … */\
    X(CalSamplesInvalid, 9278)         /* Please specify a valid number of readings to take for each … */\
    X(WindowNotAvailable, 9900)        /* This window is not available yet in this version … */        \
    X(HelpNotInstalled, 9901)          /* The help file is not installed: */                           \
    X(OperatingModeGroup, 9940)        /* Operating Mode */                                            \
    X(RunOption, 9941)                 /* Continuous Output (Run) */                                   \
    X(StrobeOption, 9942)              /* Strobe Mode (Stop) */                                        \
    X(DegreesOption, 9943)             /* Angles in Degrees (0.0 - 359.9) */                           \
    X(MilsOption, 9944)                /* Angles in Mils (0 - 6399) */                                 \
    X(AutoZeroWait, 9945)              /* Please wait while data is collected for AutoZero calculation */\
    X(CaptureYes, 9946)                /* Yes */                                                       \
    X(CaptureNo, 9947)                 /* No */                                                        \
    X(SaveSettingsButton, 9948)        /* &Save Settings... */                                         \
    X(LoadSettingsButton, 9949)        /* &Load Settings... */                                         \
    X(SaveSettingsCaption, 9950)       /* Save Compass Settings */                                     \
    X(LoadSettingsCaption, 9951)       /* Load Compass Settings */                                     \
    X(SettingsFileFilter, 9952)        /* Compass settings (*.tarsel);;All files (*) */                \
    X(SettingsSaved, 9953)             /* The compass settings were saved to: */                       \
    X(SettingsNotRead, 9954)           /* These settings could not be read and are marked in the file: */\
    X(SettingsFileUnwritable, 9955)    /* The settings file could not be written: */                   \
    X(SettingsFileUnreadable, 9956)    /* The settings file could not be read: */                      \
    X(RestoreChanges, 9957)            /* These settings will be written to the compass: */            \
    X(RestoreRefused, 9958)            /* These rows of the file will not be written: */               \
    X(RestoreQuestion, 9959)           /* Write these values to the compass now? */                    \
    X(RestoreNothing, 9960)            /* The compass already holds every value of the file that ma… */\
    X(RestoreDone, 9961)               /* Settings written to the compass: */                          \
    X(RestoreFailed, 9962)             /* These writes failed: */                                      \
    X(RestoreReadFailed, 9963)         /* The compass's present settings could not be read, so noth… */ \
    X(Ellipticity, 9970)               /* Ellipticity */                                               \
    X(SaveReadingsButton, 9971)        /* Save &Readings... */                                         \
    X(SaveReadingsTip, 9972)           /* Writes the readings of this calibration to a file tha … */   \
    X(SaveReadingsFilter, 9973)        /* Calibration readings (*.txt) */                              \
    X(SaveReadingsFailed, 9974)        /* Unable to save the readings: */                              \
    X(HeadingErrorTitle, 9975)         /* Heading error over a turn (degrees) */                       \
    X(ErrorOldOffsets, 9976)           /* Old */                                                       \
    X(ErrorNewOffsets, 9977)           /* New */                                                       \
    X(ErrorWithMatrix, 9978)           /* New + matrix */                                              \
    X(CardNorth, 9979)                 /* N */                                                         \
    X(CardEast, 9980)                  /* E */                                                         \
    X(CardSouth, 9981)                 /* S */                                                         \
    X(CardWest, 9982)                  /* W */                                                         \
    X(SaveReadingsTitle, 9983)         /* Save Readings */

enum class TextId : int {
    None = 0,  // no text: a report of the extra text alone, a wrapper call without a message
#define VANTOR_TEXT_ENUMERATOR(name, number) name = number,
    VANTOR_NAMED_TEXTS(VANTOR_TEXT_ENUMERATOR)
#undef VANTOR_TEXT_ENUMERATOR
};

constexpr int number(TextId id)
{
    return static_cast<int>(id);
}

struct NamedText {
    std::string_view name;
    TextId id;
};

// Every named text, in the order above.
inline constexpr NamedText kNamedTexts[] = {
#define VANTOR_TEXT_ENTRY(name, number) {#name, TextId::name},
    VANTOR_NAMED_TEXTS(VANTOR_TEXT_ENTRY)
#undef VANTOR_TEXT_ENTRY
};

}  // namespace vantor
