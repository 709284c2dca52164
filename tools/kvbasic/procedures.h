// The compiler's members for structured BASIC: SUB and FUNCTION procedures,
// CONST, typed DIM with bounds, REDIM, LBOUND/UBOUND, SLEEP and $INCLUDE.
// Included inside the Compiler class (compiler.cpp); the code is in
// procedures.cpp.
//
// The runtime has GOSUB and global tables only. Each procedure becomes code
// behind the main program; its parameters and locals are hidden variables of
// its own. A procedure that can be re-entered (it lies on a cycle of the call
// graph) is entered with a jump and left through a return-address stack, so
// its depth is not bound by the GOSUB stack; its callers in the same cycle
// save their frame (all their locals) in stack arrays around each call.

struct Param {
    std::string name;  // upper case, without suffix
    VT vt = VF;
    bool array = false;
    bool astype = false;  // typed with AS (the name is used without suffix)
};
struct Proc {
    std::string name;
    bool function = false;
    VT vt = VF;  // FUNCTION: the type of its value
    std::vector<Param> params;
    bool isstatic = false;
    std::size_t header = 0, end = 0;  // the lines of SUB/FUNCTION and of its END
    int line = 0, col = 0;
    std::set<std::string> calls;  // procedures named in its body
    std::set<std::string> reach;  // procedures it can lead to
    VT deftype[26];
    bool cyclic() const { return reach.count(name) > 0; }
};
struct Instance {
    const Proc* proc = nullptr;
    std::vector<std::string> arrays;  // the array each array parameter stands for
    int id = 0;
    std::string label, exit;
    int sites = 0;  // return sites of calls that save a frame
    int dims = 0;   // DIM statements run once
    std::set<std::string> shared, statics;  // variable keys, "()" + key for arrays
    std::map<std::string, VT> astypes;      // names typed with AS
};
struct Declared {
    std::string name;
    bool function;
    std::vector<Param> params;
    int line, col;
};
std::map<std::string, Proc> procs;
std::vector<Declared> declares;
std::vector<std::unique_ptr<Instance>> instances;
std::map<std::string, Instance*> instancebykey;
Instance* scope = nullptr;  // the procedure being compiled
std::vector<bool> inproc;   // lines that belong to a procedure
std::set<std::string> sharedkeys;        // DIM SHARED: keys, "()" + key for arrays
std::map<std::string, VT> astypes;       // module-level names typed with AS
std::map<std::string, EP> consts;        // "PROC.NAME" (module: ".NAME") -> the folded value
std::set<std::string> offsetarrays;      // arrays whose lower bounds are taken off each subscript
std::set<std::string> boundvars;         // arrays whose bounds LBOUND and UBOUND read
bool usesbounds = false;
int sitecount = 0;
int frames[4] = {0, 0, 0, 0};  // widest frame of each type
bool usesstack = false;
std::vector<std::string> prologue;
struct LineOrigin {
    std::string file;  // "" for the main source
    int line;
};
std::vector<LineOrigin> origins;  // where each line of the spliced source came from

static constexpr int recursionlimit = 256;

void includefiles(std::string& source);
void prepassline(std::size_t index);
void prepassprocs();
void header(Proc& pr);
std::vector<Param> paramlist();
VT astype(int col);
bool structured(const Token& t);
void callstatement(const std::string& name, int col, bool parens);
void constant();
void dimlist(bool redim);
void sharedstatement(bool statics);
void sleepstatement();
void explicitfor(Control& c, const std::string& var, VT vt, const std::string& start, const std::string& limit,
                 const std::string& step);
void explicitnext(const Control& c);
EP namedatom(const Token& t);
EP boundfunction(const Token& t);
Operand callvalue(const EP& e, Block& b);
Operand invoke(const Proc& pr, const std::vector<EP>& args, int col);
Instance& instancefor(const Proc& pr, const std::vector<std::string>& arrays);
void compileinstances();
void compileinstance(Instance& in);
std::vector<std::string> framecode(const Instance& in, bool save);
std::vector<std::string> entrycode(const Instance& in);
void finishprocs();
std::string varkey(const std::string& name, VT vt);
std::string arraykey(const std::string& name, VT vt);
std::string procname();
static bool runtogether(const Token& k, const Token& n);
std::string labelprefix() const { return scope ? std::string(1, 'I').append(std::to_string(scope->id)).append("_") : ""; }
std::string localprefix(const Instance& in) const { return std::string(1, '\x02').append(std::to_string(in.id)).append("."); }
Operand globalhidden(const std::string& what, VT vt);
Operand resultvar(const Instance& in) { return variable(localprefix(in) + "=" + typechar[in.proc->vt], in.proc->vt); }
bool cyclicscope() const { return scope && scope->proc->cyclic(); }
static bool hascall(const EP& e);
