#include <cli/Commands.h>

#include <cstring>

namespace zemrcli {

namespace {

struct HelpText {
    const char* command;
    const char* text;
};

constexpr HelpText kHelp[] = {
    {"", R"(usage: zemr COMMAND [ARGS...]

Commands:
  info FILE...        format, facets, bounds, footprint and health of model files
  plate FILE...       put models on the platform, edit, arrange and merge them
  slice FILE...       as plate, then the slicer command line (or run it)
  check --height H    the print height and temperature checks
  gcode FILE          the machine packets of G-code lines, as hex
  param get|set|list  read, write or list the print-parameter file
  repair FILE -o OUT  mend a broken model and say what was done

'zemr COMMAND --help' tells more about a command; 'zemr --version' prints
the version. Every option that takes a value also takes --option=VALUE;
after '--' every argument is a file. A FILE of '-' is standard input.

Program directory: zemr keeps its files below one folder (ini/PrintParameter.ini,
log/, PrintModel/, language/, skein_engines/). On Linux it is $ZEMR_HOME when
set; for a program installed as PREFIX/bin/zemr beside PREFIX/share/zemr it is
${XDG_DATA_HOME:-$HOME/.local/share}/zemr, made on first use with a copy of
PREFIX/share/zemr/PrintParameter.ini; otherwise, as on Windows, the folder
that holds the zemr executable.

Exit status: 0 done, 1 failure (a file that does not load, a save that fails),
2 usage error.
)"},
    {"info", R"(usage: zemr info [--json] [--weld D] FILE...

For each model file (STL, 3MF or OBJ, told by its content): the format read
(ascii or binary STL, 3mf, obj), the bytes after the last facet it ignored,
the normals that were not finite and were computed from the winding,
each build item of a 3MF (its name, facets and bounds), the facet count, the
bounds, the extent
and the smallest footprint (width, depth and the angle of its first edge, in
degrees), then the mesh's health:
  shells                connected parts (facets that share an edge)
  volume, area          signed volume from the facets' winding, surface area
  open edges            edges of one facet only
  non-manifold edges    edges of more than two facets
  degenerate facets     facets of zero area or with two equal vertices
  inconsistent edges    edges whose two facets run the same way: one is flipped
  normals disagreeing   stored normals that are zero or point away from the
                        winding's normal
  vertices welded       stored corners joined to another by the weld distance
  watertight            no open, non-manifold or inconsistent edge
  inside out            closed shells that face inward (or, inside an odd
                        number of others, outward), and their facets
Corners no farther apart than the weld distance are one vertex, a chain of
near corners too, but never two corners of one facet; the default distance
is a millionth of the bounding box's diagonal, so that corners an exporter
rounded apart meet, and --weld 0 joins only corners stored equal (as the
32-bit floats of an STL file, -0 and 0 alike).
A file that cannot be read (with the system's reason), or holds no facets or a
vertex coordinate that is not finite or beyond a 32-bit float, gets an error
line on standard error; the other files are still reported, and the exit
status is then 1. A file that does not read as its first ten lines say (ASCII
or binary) is read the other way before it is refused, with both reasons.

  --json    print the same facts as one JSON document: an entry per file (the
            health as "health"), with "error" in place of the facts for a file
            that was not read
  --weld D  the weld distance in mm (0: corners stored equal only)
)"},
    {"plate",
     R"(usage: zemr plate FILE... [EDIT...] [-o OUT | --in-place [--force]] [--preview OUT.svg] [--json]

Loads every file (STL, 3MF or OBJ, told by its content; a 3MF gives one model
for each build item) as models on the platform (ids 1, 2, ... in the order
given; all models start selected), applies the edits in the order given,
then merges all models and saves them as one binary STL file (or, for an OUT
that ends in .3mf, a 3MF of one object a model): to OUT with -o, back over
the single model file in its own format with --in-place (no OBJ), otherwise
to the
print-model file PrintModel/PrintModel.stl of the program directory. No model
file is written over unless --in-place says so, and no two outputs, nor an
output and a model, may name the same file (links included). Prints one row
per model (id, name, bounds, on the platform or not) and the path written.
Each model off the platform (beyond it in X or Y, taller than its height, or
below Z = 0) gets one warning line on standard error saying how; the file is
still written. A model that is not watertight (see 'zemr info --help') gets one
warning line saying what is wrong, and the work goes on; the JSON lists it in
"not_watertight". A model without facets or with a coordinate that is not
finite is refused when loaded, and an edit that leaves a model beyond the
range of an STL file's numbers (or shrunk to a point in them) stops the
command before anything is written.

Edits (AXIS is x, y, z or all):
  --select IDS          select the models IDS (all, or ids such as 1,3)
  --move AXIS=VALUE     move the selected models' centres to VALUE on AXIS
  --rotate AXIS=DEG     rotate the selected models about their own centres
  --scale AXIS=FACTOR   scale the selected models (FACTOR may be a percentage: 200%)
  --reset move|rotate|scale
                        undo a kind of edit of the selected model with the lowest id
  --drop                set the selected models down on the platform
  --center              centre the selected model with the lowest id on the platform
  --arrange             pack all models' outlines on the platform, largest first
                        (a model may stand in another's opening or notch)

After the edits, a model that stood on the platform (lowest point at Z = 0)
and that a turn, scale or reset took off it is set back down, as slicers keep
models on the bed; a model its file or a --move along Z put elsewhere stays
there.
  --keep-z              leave every model where the edits put it

Batches:
  --copies N            place each model of the files N times (1 to 1000)
  --plates              after the edits, pack the models onto plates 1, 2, ...,
                        as few as fit them, filled in turn; each plate goes to
                        OUT-1.stl, OUT-2.stl, ... (and the preview to
                        OUT-1.svg, ...), also when one plate is enough; rows and
                        JSON give each model's plate (none for a model that fits
                        on no empty plate: it is off and written to no plate);
                        not with -o - or --in-place
Two models whose outlines seen from above overlap get a warning (they print as
one where they meet); a model in another's opening overlaps none.

  -o, --output OUT      write the merged model to OUT ('-': standard output,
                        the rows then go to standard error)
  --in-place            write the single model back over its own file
  --force               with --in-place, write even when that drops what the
                        file holds beyond its mesh (a binary STL's header text
                        and colour bytes, a 3MF's materials, colours,
                        thumbnails or metadata), which is otherwise refused
  --preview OUT.svg     write a top view of the platform and the models
  --json                print the same facts as one JSON document

Checking and mending the models as they load:
  --weld D              the weld distance of the health check in mm (default:
                        a millionth of the model's bounding box diagonal; 0:
                        corners stored equal only)
  --repair              mend each model first, as 'zemr repair' does; a line
                        per model says what was done (in JSON its "repair")
  --remove-small-shells N
                        with --repair, remove every shell of fewer than N
                        facets but the largest
A model that is inside out gets a warning too, and the JSON lists it in
"inside_out".
)"},
    {"slice",
     R"(usage: zemr slice FILE... [EDIT...] [SETTINGS...] [--slicer NAME] [-o OUT] [--args | --run]

As 'zemr plate' (same edits, -o, --in-place, --preview, --copies, --plates and
warnings for models that are not watertight), then prints the slicer command
line for the merged model, the model file being its last argument; with
--plates one line (one slicer run) for each plate's model. A model off the
platform stops the command before anything is written or started (exit status
1), each one named with the way it is off.

  --force               slice even with models off the platform (and, with
                        --in-place, as 'zemr plate --force')
  --json                print one JSON document: the plate's rows and the
                        slicer's argument vector ("arguments"; with --plates
                        each plate's under "plates"); with --run it comes
                        before the slicer's own output

On Linux the printed line is quoted for a POSIX shell, so that pasting it runs
exactly what --args lists; on Windows it is quoted by the Windows argument
rules.

  --slicer NAME         skeinforge (the library's command line) or prusa-slicer
                        (the Debian package prusa-slicer); without it, the
                        slicer --python or --slicer-path (or --gcode) belongs
                        to, else the first that can run here: skeinforge when
                        its interpreter and script are there, then
                        prusa-slicer. Standard error says which, and when
                        none can run, what to install or pass (the line shown
                        is then skeinforge's, and --run fails)
  --args                print the arguments one per line instead of the line
                        (the plate rows then go to standard error)
  --run                 start the slicer with the arguments and pass its output
                        through; the exit status is 0 when the slicer succeeds
  --python PATH         skeinforge: the interpreter --run starts (default: the
                        library's, or the environment variable ZEMR_PYTHON)
  --slicer-path PATH    prusa-slicer: the program --run starts (default: the
                        environment variable ZEMR_PRUSA_SLICER, or prusa-slicer
                        on PATH)
  --gcode OUT.gcode     prusa-slicer: the G-code file (default: the merged
                        model's file with .gcode)

Settings (the defaults are the library's; prusa-slicer gets only the settings
given, the others stay its own or the profile's):
  --profile NAME        preference profile (default MINI); prusa-slicer: the
                        config file NAME or NAME.ini to load, when it exists
  --raft, --no-raft     raft on or off (default on); prusa-slicer: 2 or 0 raft
                        layers
  --support none|exterior|everywhere
                        prusa-slicer: exterior is support from the build plate
                        only
  --infill RATIO        infill solidity (default 20); prusa-slicer: the infill
                        density in percent, 0 to 100
  --layer-height MM     layer height (default 0.2)
  --shells N            extra shells (default 1); prusa-slicer: the perimeter
                        count, a whole number
  --feed-rate MM_S      feed rate (default 60); prusa-slicer: the perimeter and
                        infill speeds
  --perimeter-first, --loops-first
                        fill order (default perimeter first); prusa-slicer:
                        the outer perimeter before or after the inner ones,
                        the infill after both

No counterpart: skeinforge names its own G-code file (no --gcode) and always
gets every setting; prusa-slicer has no --python. With prusa-slicer the
platform of the print-parameter file is the bed (PLATFORM Width and Depth, the
maximum print height from Height), its centre the bed's centre, and the models
stay where the plate put them (prusa-slicer does not arrange them again).
)"},
    {"repair",
     R"(usage: zemr repair FILE (-o OUT | --in-place [--force]) [--weld D] [--remove-small-shells N] [--json]

Mends the models of one file (STL, 3MF or OBJ; a 3MF's build items each on
its own) so that they can be printed as solids, and writes them as 'zemr
plate' writes a plate, where they stood: binary STL to OUT, or a 3MF for an
OUT that ends in .3mf ('-': STL on standard output, the report then goes to
standard error), or back over FILE in its own format with --in-place (no
OBJ); no other file is written, and OUT may not be FILE itself. In this
order:
  1. weld: corners no farther apart than the weld distance are one vertex
     (a chain of near corners too); while open edges remain, the distance
     widens step by step for the corners on them, up to a quarter of the
     shortest edge, so that corners moved apart by rounding meet again
  2. removes degenerate facets (two equal vertices, or no area) and
     duplicate facets
  3. orients every shell so that each edge runs once each way (facets on an
     edge of more than two are paired as the health report pairs them)
  4. fills every hole with facets that follow the surface around it: large
     holes get new vertices inside, faired to continue the surface
  5. turns closed shells outward, or inward where they lie inside an odd
     number of others (voids)
  6. sets the stored normals from the facets' winding
A model that needs none of this is written with the same facets.

Prints what was done: vertices welded, facets removed (degenerate,
duplicate), facets reversed, holes filled and facets added, holes left open,
normals fixed, shells and volume before and after, and the result. A hole or
an edge that cannot be mended is named in the result and in a warning on
standard error; the model is written all the same.

  -o, --output OUT      where the repaired model goes
  --in-place            write the repaired model back over FILE
  --force               with --in-place, write even when that drops what FILE
                        holds beyond its mesh (see 'zemr plate --help')
  --weld D              the weld distance in the model's units (default: a
                        millionth of the bounding box's diagonal; 0: only
                        corners stored equal, and no widening)
  --remove-small-shells N
                        remove every shell of fewer than N facets but the
                        largest (debris, loose facets); off by default
  --json                print the same as one JSON document: "path",
                        "output" and "models", each with its "name", its
                        "repair" and the repaired model's "health"
)"},
    {"check", R"(usage: zemr check --height H [--temperature T] [--third V] [--json]

The print checks: the height must lie in 138..148; with --temperature the
temperature in 200..300 too; with --third the third value in 0..100 (and the
temperature is then not checked). Values are read as the host reads them.
Exit status 0 when the check passes, 1 when it fails.
)"},
    {"gcode", R"(usage: zemr gcode FILE

Queues every line of the G-code FILE that the machine knows (G0, G1, G28,
G90, G91, G92, M84, M104, M106, M107, M109, M140, M190) as a machine packet
and prints the queue, one packet per line, as hex bytes. Comments, blank lines
and other commands (M73, M82, M204, G21, ...) are skipped; standard error says
how many; a line over 1 MiB is counted but not read. FILE - reads standard
input.
)"},
    {"param", R"(usage: zemr param get SECTION KEY
       zemr param set SECTION KEY VALUE
       zemr param list

Reads or writes one value of the print-parameter file (ini/PrintParameter.ini
in the program directory; see 'zemr --help'), or lists them. A key that is not
set reads as the value zemr uses instead (PLATFORM Width, Depth and Height 200,
Spacing 5; MACHINE MotorXSpeed and MotorYSpeed 100, MotorZSpeed 10; empty for a
key zemr does not use), and standard error says it is the default. A section
or key the file cannot hold (empty, starting with ';', holding = [ ] or a line
break, or blanks at either end) is a usage error; a value is one line of at
most 259 characters, quotes and all, with no blank at either end (the file
cannot hold one). Every name and value is stored as typed, brackets and commas
included. The settings zemr reads as numbers are checked when set: the
platform's Width, Depth and Height are numbers above 0 and at most 10000 (mm:
no printer is larger), Spacing a number of 0 or more, the motor speeds numbers
above 0; anything else is a usage error that says the range.

list shows every setting zemr reads as a number with the value it uses, saying
where that is the default (not set, or set to what cannot be used), then every
other key the file holds.

zemr plate and slice warn about a PLATFORM setting they cannot use as written
(Width=abc, Width=-50, Width=20000, Spacing=-5, a spacing wider than the
platform, as a file edited by hand may hold), naming
the file, section, key and the value used instead.
)"},
};

} // namespace

const char* CommandHelp(const std::string& command) {
    for (const HelpText& help : kHelp) {
        if (command == help.command) {
            return help.text;
        }
    }
    return nullptr;
}

} // namespace zemrcli
