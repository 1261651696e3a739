"""The setup on the virtual LAN: what builds it (from the environment ctest gives, or from the
build's cache), an older setup packed from the same script, and the recording stand-in for
netsh.exe in a PC's Wine (Wine has no firewall)."""
import os
import shutil
import subprocess

from .constants import PORT

OLDER = "0.9.0"
SUBNET_ONLY = " remoteip=localsubnet"  # what the firewall rule of 1.0.0 lacked


def configuration(build):
    """Fills in what the environment lacks of the setup's files and tools from the build's cache;
    the names of those that do not exist."""
    cache = {}
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            name, _, value = line.rstrip("\n").partition("=")
            cache[name.split(":")[0]] = value
    names = {"CV_PRODUCT": "CMAKE_PROJECT_NAME", "CV_VERSION": "CMAKE_PROJECT_VERSION", "CV_SETUP": "CV_SETUP",
             "CV_SETUP_FILES": "CV_SETUP_FILES", "CV_SETUP_SCRIPT": "CV_SETUP_SCRIPT", "CV_MAKENSIS": "MAKENSIS",
             "CV_PUBLISHER": "CV_PUBLISHER", "CV_PRODUCT_NAME": "CV_PRODUCT_NAME"}
    for env, key in names.items():
        os.environ.setdefault(env, cache.get(key, ""))
    os.environ.setdefault("CV_NETSH_STANDIN", os.path.join(build, "tests", "installer", "netsh.exe"))
    files = ("CV_SETUP", "CV_SETUP_FILES", "CV_SETUP_SCRIPT", "CV_MAKENSIS", "CV_NETSH_STANDIN")
    return [env for env in files if not os.path.exists(os.environ[env])]


def makensis(files, version, outfile, script=None, env=None, *defines, publisher=None):
    """Packs a setup of the files at that version (from this build's script unless told), named by
    this build's publisher unless told, for the programs' port."""
    given = os.environ
    subprocess.run([given["CV_MAKENSIS"], "-V1", "-DPRODUCT=" + given["CV_PRODUCT"], "-DVERSION=" + version,
                    "-DPRODUCT_NAME=" + given["CV_PRODUCT_NAME"], "-DPUBLISHER=" + (publisher or given["CV_PUBLISHER"]),
                    "-DFILES=" + files, "-DOUTFILE=" + outfile, "-DPORT=%d" % PORT] + list(defines)
                   + [script or given["CV_SETUP_SCRIPT"]],
                   check=True, env=env)


def build_older_setup(folder):
    """The setup at version OLDER, from this build's script, with marked copies of the programs
    and echopoint's firewall rule open to every address; the setup and its files."""
    files = os.path.join(folder, "files")
    shutil.copytree(os.environ["CV_SETUP_FILES"], files)
    for program in ("echocaster", "echopoint"):
        with open(os.path.join(files, program + ".exe"), "ab") as exe:
            exe.write(b"older build")
    with open(os.environ["CV_SETUP_SCRIPT"], encoding="utf-8") as f:
        lines = f.read().split("\n")
    rule = [i for i, line in enumerate(lines) if line.startswith("!define FIREWALL_RULE ")]
    assert len(rule) == 1 and lines[rule[0]].count(SUBNET_ONLY) == 1, "echopoint's rule is not where the test expects it"
    lines[rule[0]] = lines[rule[0]].replace(SUBNET_ONLY, "")
    script = os.path.join(folder, "older.nsi")
    with open(script, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))
    shutil.copy(os.path.join(os.path.dirname(os.environ["CV_SETUP_SCRIPT"]), "texts.nsh"), folder)  # what it includes
    setup = os.path.join(folder, "older-setup.exe")
    makensis(files, OLDER, setup, script)
    return setup, files


def install_netsh_standin(lan, host, standin, override=True):
    """The recording stand-in for netsh.exe in the PC's Wine; override: Wine takes it before its
    own (else the caller's registry says so)."""
    netsh = lan.path(host, "windows", "system32", "netsh.exe")
    if os.path.exists(netsh):
        os.remove(netsh)  # a hard link to every PC's netsh (tools/wine-run): never written in place
    shutil.copy(standin, netsh)
    if override:
        lan.wine_ok(host, "reg", "add", "HKCU\\Software\\Wine\\DllOverrides", "/v", "netsh.exe", "/d", "native", "/f")
