// The page around the game: the canvas at the screen's pixel ratio, the loading bar, the profile
// on IndexedDB, full screen on the first tap, the browser's Back as the game's back key, and
// the hooks the browser test reads (window.touchdown).
"use strict";

(function () {
    // Drawing more than a full-HD screen's pixels costs more than a phone's frame budget; the
    // ratio is lowered until the canvas fits.
    const kMaxPixels = 1920 * 1080;
    const kMaxRatio = 3;

    // The page's own state, read by the browser test.
    const td = (window.touchdown = {
        started: performance.now(),
        scene: "",
        scenes: [],        // [name, ms since the page opened] for each scene reached
        menuMs: null,      // page open to the first frame of the menu
        summary: null,     // the autopilot's summary, as a headless run prints it
        stopped: false,
        ready: false,      // the program runs: rect() and profile() answer
        storage: "pending",  // "kept" (IndexedDB) or "memory"
        frames: [],        // the last frames' cost in ms (the game's step and drawing)
        intervals: [],     // the last times between two frames the browser drew, in ms
        notices: [],
        // A UI object's place on the page in CSS pixels from the top left ({x, y, width,
        // height, shown}), or null: where the test puts its fingers.
        rect(path) {
            if (!td.ready) return null;
            const r = JSON.parse(Module.ccall("td_web_rect", "string", ["string"], [path]));
            if (!r) return null;
            const canvas = Module.canvas;
            const sx = canvas.width / canvas.clientWidth;
            const sy = canvas.height / canvas.clientHeight;
            return { x: r.x / sx, y: (canvas.height - r.y - r.height) / sy,
                     width: r.width / sx, height: r.height / sy, shown: r.shown };
        },
        // The profile as its file holds it.
        profile() {
            if (!td.ready) return null;
            return JSON.parse(Module.ccall("td_web_profile", "string", [], []));
        },
        frameStats() {
            const f = td.frames.slice().sort((a, b) => a - b);
            if (!f.length) return null;
            const at = (v, q) => v[Math.min(v.length - 1, Math.floor(q * v.length))];
            const g = td.intervals.slice().sort((a, b) => a - b);
            return { count: f.length, median: at(f, 0.5), p90: at(f, 0.9), p99: at(f, 0.99),
                     interval_median: at(g, 0.5), interval_p99: at(g, 0.99) };
        },
    });

    // ---- the query: a few known options, checked, become the program's arguments ----
    // Nothing else from the address reaches the program.
    const query = new URLSearchParams(location.search);
    const args = [];
    const scene = query.get("scene");
    if (scene && /^[A-Za-z][A-Za-z0-9_]{0,31}$/.test(scene)) args.push("--scene", scene);
    if (query.get("autopilot") === "1") args.push("--autopilot");
    if (query.get("ads") === "0") args.push("--no-ads");

    // ---- the canvas's pixel ratio ----
    const realRatio = window.devicePixelRatio || 1;
    function cappedRatio() {
        const css = window.innerWidth * window.innerHeight;
        const fit = Math.sqrt(kMaxPixels / Math.max(css, 1));
        return Math.max(1, Math.min(realRatio, kMaxRatio, fit));
    }
    // SDL sizes the canvas by devicePixelRatio: it reads the capped one.
    try {
        Object.defineProperty(window, "devicePixelRatio", { get: cappedRatio, configurable: true });
    } catch (e) {
        /* the browser's own ratio then */
    }

    // ---- messages ----
    const notice = document.getElementById("notice");
    let noticeTimer = 0;
    function say(text, ms) {
        td.notices.push(text);
        notice.textContent = text;
        notice.hidden = false;
        clearTimeout(noticeTimer);
        if (ms) noticeTimer = setTimeout(() => (notice.hidden = true), ms);
    }

    // ---- the loading bar: the data file's bytes, then the remaining start-up steps ----
    const fill = document.getElementById("loading-fill");
    const loadingText = document.getElementById("loading-text");
    const loading = document.getElementById("loading");
    let maxDeps = 0;
    function progress(part, text) {
        fill.style.width = Math.round(Math.max(0, Math.min(1, part)) * 100) + "%";
        if (text) loadingText.textContent = text;
    }

    // ---- the profile: IndexedDB mounted at /profile, read before the game starts ----
    let syncing = false;
    let syncAgain = false;
    function syncProfile() {
        if (td.storage !== "kept") return;
        if (syncing) {
            syncAgain = true;
            return;
        }
        syncing = true;
        FS.syncfs(false, (err) => {
            syncing = false;
            if (err) say("The profile could not be saved in this browser.", 4000);
            if (syncAgain) {
                syncAgain = false;
                syncProfile();
            }
        });
    }
    function storageLost() {
        td.storage = "memory";
        Module.tdProfileStored = false;
        say("This browser keeps nothing for the page (a private window or blocked storage): " +
            "the progress lasts this visit only.", 6000);
    }
    function mountProfile() {
        FS.mkdir("/profile");
        try {
            if (!window.indexedDB) throw new Error("no IndexedDB");
            FS.mount(IDBFS, {}, "/profile");
        } catch (e) {
            storageLost();
            return;
        }
        addRunDependency("profile");
        let done = false;
        const finish = (ok) => {
            if (done) return;
            done = true;
            if (ok) {
                td.storage = "kept";
                Module.tdProfileStored = true;
            } else {
                try {
                    FS.unmount("/profile");
                } catch (e) {
                    /* left as it was */
                }
                storageLost();
            }
            removeRunDependency("profile");
        };
        // A storage that never answers is a blocked one.
        const timer = setTimeout(() => finish(false), 5000);
        FS.syncfs(true, (err) => {
            clearTimeout(timer);
            finish(!err);
        });
    }

    // ---- the program ----
    window.Module = {
        canvas: document.getElementById("canvas"),
        arguments: args,
        preRun: [mountProfile],
        print: (text) => console.log(text),
        printErr: (text) => console.warn(text),
        setStatus(text) {
            const m = /\((\d+(?:\.\d+)?)\/(\d+)\)/.exec(text || "");
            if (m) progress((0.9 * Number(m[1])) / Number(m[2]), "Loading the world…");
        },
        monitorRunDependencies(left) {
            maxDeps = Math.max(maxDeps, left);
            if (left === 0) progress(1, "Starting…");
        },
        onAbort(what) {
            say("The game stopped: " + what);
        },
        onRuntimeInitialized() {
            td.ready = true;
        },
        tdProfileStored: false,
        tdSyncProfile: syncProfile,
        tdScene(name) {
            td.scene = name;
            td.frames = [];
            td.intervals = [];
            const at = performance.now() - td.started;
            td.scenes.push([name, at]);
            if (name === "Menu" && td.menuMs === null) td.menuMs = at;
            loading.classList.add("done");
        },
        tdFrame(ms) {
            td.frames.push(ms);
            if (td.frames.length > 600) td.frames.shift();
            const now = performance.now();
            if (td.lastFrameAt) td.intervals.push(now - td.lastFrameAt);
            if (td.intervals.length > 600) td.intervals.shift();
            td.lastFrameAt = now;
        },
        tdSummary(json) {
            td.summary = JSON.parse(json);
        },
        tdStopped() {
            td.stopped = true;
            say("The game has ended. Reload the page to play again.");
        },
    };

    // ---- touch: nothing scrolls, zooms or becomes a mouse click ----
    const canvas = Module.canvas;
    for (const type of ["touchstart", "touchmove", "touchend", "touchcancel"])
        canvas.addEventListener(type, (e) => e.preventDefault(), { passive: false });
    document.addEventListener("gesturestart", (e) => e.preventDefault());
    document.addEventListener("dblclick", (e) => e.preventDefault());

    // Full screen and landscape on the first tap, where the browser allows it (a user gesture).
    let askedFullscreen = query.get("fullscreen") === "0";
    function firstTap() {
        if (askedFullscreen) return;
        askedFullscreen = true;
        const root = document.documentElement;
        const request = root.requestFullscreen || root.webkitRequestFullscreen;
        if (!request) return;
        Promise.resolve(request.call(root, { navigationUI: "hide" }))
            .then(() => screen.orientation && screen.orientation.lock("landscape"))
            .catch(() => {});
    }
    canvas.addEventListener("touchend", firstTap);

    // ---- the back key: the browser's Back gesture; Escape reaches the game through SDL ----
    history.pushState({ touchdown: true }, "");
    window.addEventListener("popstate", () => {
        history.pushState({ touchdown: true }, "");
        if (!window._td_web_back) return;
        _td_web_back(1);
        setTimeout(() => _td_web_back(0), 50);
    });

    // A hidden, frozen or closed tab saves the profile now.
    const suspend = () => window._td_web_suspend && _td_web_suspend();
    document.addEventListener("visibilitychange", () => document.hidden && suspend());
    document.addEventListener("freeze", suspend);  // a frozen tab may be discarded unseen
    window.addEventListener("pagehide", suspend);

    // Links the game opens go to a new tab; the page itself holds none.
    document.addEventListener("click", (e) => {
        const a = e.target.closest && e.target.closest("a[href]");
        if (a) {
            a.target = "_blank";
            a.rel = "noopener noreferrer";
        }
    });

    window.addEventListener("error", (e) => say("The game could not start: " + e.message));
})();
