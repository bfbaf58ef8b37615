#pragma once
// A BIFF record as the XLS layer keeps it, the record ids it names, and the placeholders that mark
// where records generated from the model go (ids with the top bit set, which no file record has).
#include <cstdint>
#include <string>

namespace mt {

struct TBIFFRecord {
    std::uint16_t id = 0;
    std::string data;
};

enum TBIFFId : std::uint16_t {
    // Workbook globals.
    bidBOF = 0x0809,
    bidEOF = 0x000A,
    bidINTERFACEHDR = 0x00E1,
    bidMMS = 0x00C1,
    bidINTERFACEEND = 0x00E2,
    bidWRITEACCESS = 0x005C,
    bidCODEPAGE = 0x0042,
    bidDSF = 0x0161,
    bidTABID = 0x013D,
    bidFNGROUPCOUNT = 0x009C,
    bidWINDOWPROTECT = 0x0019,
    bidPROTECT = 0x0012,
    bidPASSWORD = 0x0013,
    bidPROT4REV = 0x01AF,
    bidPROT4REVPASS = 0x01BC,
    bidWINDOW1 = 0x003D,
    bidBACKUP = 0x0040,
    bidHIDEOBJ = 0x008D,
    bidDATEMODE = 0x0022,
    bidPRECISION = 0x000E,
    bidREFRESHALL = 0x01B7,
    bidBOOKBOOL = 0x00DA,
    bidUSESELFS = 0x0160,
    bidCOUNTRY = 0x008C,
    bidRECALCID = 0x01C1,
    bidFONT = 0x0031,
    bidFORMAT = 0x041E,
    bidXF = 0x00E0,
    bidSTYLE = 0x0293,
    bidPALETTE = 0x0092,
    bidBOUNDSHEET = 0x0085,
    bidSST = 0x00FC,
    bidEXTSST = 0x00FF,
    bidCONTINUE = 0x003C,
    // Sheet substream.
    bidCALCMODE = 0x000D,
    bidCALCCOUNT = 0x000C,
    bidREFMODE = 0x000F,
    bidITERATION = 0x0011,
    bidDELTA = 0x0010,
    bidSAVERECALC = 0x005F,
    bidPRINTHEADERS = 0x002A,
    bidPRINTGRIDLINES = 0x002B,
    bidGRIDSET = 0x0082,
    bidGUTS = 0x0080,
    bidDEFAULTROWHEIGHT = 0x0225,
    bidWSBOOL = 0x0081,
    bidHORIZONTALPAGEBREAKS = 0x001B,
    bidVERTICALPAGEBREAKS = 0x001A,
    bidHEADER = 0x0014,
    bidFOOTER = 0x0015,
    bidLEFTMARGIN = 0x0026,
    bidRIGHTMARGIN = 0x0027,
    bidTOPMARGIN = 0x0028,
    bidBOTTOMMARGIN = 0x0029,
    bidHCENTER = 0x0083,
    bidVCENTER = 0x0084,
    bidSETUP = 0x00A1,
    bidDEFCOLWIDTH = 0x0055,
    bidDIMENSIONS = 0x0200,
    bidCOLINFO = 0x007D,
    bidROW = 0x0208,
    bidWINDOW2 = 0x023E,
    bidPANE = 0x0041,
    bidSELECTION = 0x001D,
    bidFEATHEADR = 0x0867,
    bidAUTOFILTERINFO = 0x009D,
    bidSUPBOOK = 0x01AE,
    bidEXTERNSHEET = 0x0017,
    bidNAME = 0x0018,
    bidEXTERNNAME = 0x0023,
    bidINDEX = 0x020B,
    bidDBCELL = 0x00D7,
    // Cells.
    bidLABELSST = 0x00FD,
    bidLABEL = 0x0204,
    bidRSTRING = 0x00D6,
    bidRK = 0x027E,
    bidMULRK = 0x00BD,
    bidNUMBER = 0x0203,
    bidBLANK = 0x0201,
    bidMULBLANK = 0x00BE,
    bidBOOLERR = 0x0205,
    bidFORMULA = 0x0006,
    bidSTRING = 0x0207,
    bidSHRFMLA = 0x04BC,
    bidARRAY = 0x0221,
    bidTABLEOP = 0x0236,
    // Placeholders of the globals list.
    bidPhStyles = 0x8001,        // fonts, number formats, XFs, styles, palette
    bidPhSheets = 0x8002,        // BOUNDSHEET records
    bidPhNames = 0x8003,         // external references and defined names
    bidPhDrawingGroup = 0x8004,  // drawing group
    bidPhSST = 0x8005,           // SST and EXTSST
    // Placeholders of a sheet list.
    bidPhPageBreaks = 0x8101,
    bidPhHeaderFooter = 0x8102,
    bidPhMargins = 0x8103,
    bidPhColInfo = 0x8104,
    bidPhCells = 0x8105,   // ROW records and cell records
    bidPhExtras = 0x8106,  // drawing, PANE, SELECTION, MERGEDCELLS, conditional formats, hyperlinks, FEATHEADR
};

inline bool IsPlaceholder(std::uint16_t id) { return (id & 0x8000) != 0; }

// BOF types (the second 16 bits of a BIFF8 BOF).
enum TBOFType : std::uint16_t {
    btGlobals = 0x0005,
    btVBModule = 0x0006,
    btWorksheet = 0x0010,
    btChart = 0x0020,
    btMacroSheet = 0x0040,
    btWorkspace = 0x0100,
};

// The longest record data: BIFF8, and the older versions.
inline constexpr std::size_t kBIFF8MaxRecordData = 8224;
inline constexpr std::size_t kBIFFOldMaxRecordData = 2080;

}  // namespace mt
