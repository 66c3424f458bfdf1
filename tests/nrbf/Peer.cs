// The platform serializer as a peer for our save reader and writer. The record classes carry the
// same names, namespaces and member order as the game's. The cases here are built the same way
// as in interop.cpp; keep the two in step.
using System;
using System.Collections.Generic;
using System.Diagnostics;
using System.IO;
using System.Reflection;
using System.Runtime.Serialization.Formatters.Binary;

[assembly: AssemblyVersion("1.0.0.0")]

namespace SaveFile {
[Serializable] public class Data {
    public uint level; public uint coins; public uint points; public DateTime lastloginTime;
    public uint totalDaysPlayed; public uint totalGamesPlayed; public uint totalTapCounts; public uint exp;
    public double totalTimeOut; public int rewardExp; public int rewardPoint; public int rewardCoins;
    public int[] rewardFragment; public uint adsBonus; public float adsTimer; public int[] fragmentList;
    public List<GameRecordData> unlockGame; public List<MissionData> mission; public List<UpgradedData> upgrade;
    public List<AchievementRecord> achieve; public TowerSystem.TowerData towerData;
    public bool dailyMissionReset = true; public bool bgm = true; public bool sfx = true;
    public bool vibration = true; public bool notification = true;
}
}

[Serializable] public class GameRecordData {
    public int id; public int highScore; public int trophies;
    public GameRecordData(int _id) { id = _id; }
}

[Serializable] public class MissionData {
    public enum MissionType { Daily, Progress, Special, None }
    public string missionId; public int gameId; public uint current; public uint target; public uint reward;
    public bool complete; public bool collected; public MissionType missionType;
    public MissionData(string _missionId, int _gameId, uint _target, uint _reward, MissionType _missionType) {
        missionId = _missionId; gameId = _gameId; target = _target; reward = _reward; missionType = _missionType;
    }
}

[Serializable] public class UpgradedData {
    public string id; public int level = 1; public int[] fragmentAmount = new int[2];
    public UpgradedData(string _id) { id = _id; }
}

[Serializable] public class AchievementRecord {
    public string id; public int level = 1; public float progress; public bool complete;
    public AchievementRecord(string _id) { id = _id; }
}

public class TowerSystem {
    [Serializable] public class TowerData {
        public int life; public int goal; public int currentFloor; public int currentHighScore;
        public int highScoreFloor; public int highScorePoint; public List<TowerContain> towerList = new List<TowerContain>();
    }
    [Serializable] public class TowerContain {
        public int gameId; public int gameReward;
        public TowerContain(int _id, int _reward) { gameId = _id; gameReward = _reward; }
    }
}

public static class Cases {
    public static SaveFile.Data New() {
        var d = new SaveFile.Data();
        d.level = 1;
        d.fragmentList = new int[7];
        d.rewardFragment = new int[7];
        d.unlockGame = new List<GameRecordData>();
        d.mission = new List<MissionData>();
        d.upgrade = new List<UpgradedData>();
        d.achieve = new List<AchievementRecord>();
        d.towerData = new TowerSystem.TowerData();
        d.dailyMissionReset = false;
        return d;
    }

    // A long-played record: every list full, values above 2^31, all mission types, 50 floors.
    public static SaveFile.Data Full(int capacity) {
        var d = New();
        d.level = 42; d.coins = 4000000000u; d.points = 2147483649u;
        d.lastloginTime = new DateTime(637000000000000000L);
        d.totalDaysPlayed = 321; d.totalGamesPlayed = 3000000000u; d.totalTapCounts = 4294967295u; d.exp = 2500000000u;
        d.totalTimeOut = 12.75; d.rewardExp = -5; d.rewardPoint = 2147483647; d.rewardCoins = -2147483648;
        for (int i = 0; i < 7; i++) { d.rewardFragment[i] = i * 3 - 4; d.fragmentList[i] = 1000 * i + 7; }
        d.adsBonus = 2147483648u; d.adsTimer = 1.5f;
        d.unlockGame = new List<GameRecordData>(capacity);
        for (int i = 1; i <= 27; i++) {
            var g = new GameRecordData(i); g.highScore = i * 37 % 1001; g.trophies = i % 6; d.unlockGame.Add(g);
        }
        d.mission = new List<MissionData>(capacity);
        for (int i = 0; i < 30; i++) {
            var m = new MissionData("m" + i, i % 3 == 0 ? -1 : i, 100u + (uint)i, i % 2 == 0 ? 2147483648u + (uint)i : (uint)i,
                                    (MissionData.MissionType)(i % 4));
            m.current = (uint)(i * 3); m.complete = i % 2 == 0; m.collected = i % 3 == 1;
            d.mission.Add(m);
        }
        d.upgrade = new List<UpgradedData>(capacity);
        for (int i = 0; i < 5; i++) {
            var u = new UpgradedData("U" + (i + 1)); u.level = i + 1; u.fragmentAmount[0] = i; u.fragmentAmount[1] = 2 * i;
            d.upgrade.Add(u);
        }
        d.achieve = new List<AchievementRecord>(capacity);
        for (int i = 0; i < 6; i++) {
            var a = new AchievementRecord("A" + (i + 1)); a.level = i; a.progress = i * 1.25f; a.complete = i % 2 == 1;
            d.achieve.Add(a);
        }
        var t = d.towerData;
        t.life = 3; t.goal = 700; t.currentFloor = 12; t.currentHighScore = 8100; t.highScoreFloor = 31; t.highScorePoint = 25000;
        t.towerList = new List<TowerSystem.TowerContain>(capacity);
        for (int i = 0; i < 50; i++) t.towerList.Add(new TowerSystem.TowerContain(i % 27 + 1, i % 10));
        d.dailyMissionReset = true; d.bgm = false; d.sfx = true; d.vibration = false; d.notification = true;
        return d;
    }

    // Lists holding far more room than records, and one emptied by removal.
    public static SaveFile.Data Capacity() {
        var d = Full(64);
        d.mission.RemoveAt(5);
        d.mission.RemoveAt(20);
        d.achieve.Clear();
        return d;
    }

    // The same text in many places: written once, referenced after.
    public static SaveFile.Data Strings() {
        var d = New();
        d.mission.Add(new MissionData("s1", 4, 950, 10, MissionData.MissionType.Special));
        d.mission.Add(new MissionData("s1", -1, 950, 10, MissionData.MissionType.None));
        d.mission.Add(new MissionData("d0", 7, 500, 3, MissionData.MissionType.Daily));
        d.upgrade.Add(new UpgradedData("d0"));
        d.achieve.Add(new AchievementRecord("s1"));
        d.achieve.Add(new AchievementRecord("A2"));
        d.achieve.Add(new AchievementRecord("A2"));
        return d;
    }

    // Members present but holding nothing.
    public static SaveFile.Data Nulls() {
        var d = New();
        d.rewardFragment = null; d.fragmentList = null; d.upgrade = null; d.achieve = null; d.towerData = null;
        d.unlockGame = null; d.mission = null;
        return d;
    }

    public static readonly string[] Written = { "new", "full", "capacity", "strings", "nulls" };
    public static readonly string[] Checked = { "new", "full", "capacity", "strings", "nulls" };

    public static SaveFile.Data Get(string name) {
        switch (name) {
        case "new": return New();
        case "full": return Full(0);
        case "capacity": return Capacity();
        case "strings": return Strings();
        case "nulls": return Nulls();
        }
        throw new ArgumentException(name);
    }
}

public static class Compare {
    static List<string> diffs;
    static void Eq<T>(string what, T a, T b) {
        if (!EqualityComparer<T>.Default.Equals(a, b)) diffs.Add(what + ": " + a + " != " + b);
    }
    static void Arr(string what, int[] a, int[] b) {
        if (a == null || b == null) { if (a != b) diffs.Add(what + ": null mismatch"); return; }
        Eq(what + ".Length", a.Length, b.Length);
        for (int i = 0; i < Math.Min(a.Length, b.Length); i++) Eq(what + "[" + i + "]", a[i], b[i]);
    }
    static bool Lists<T>(string what, List<T> a, List<T> b) {
        if (a == null || b == null) { if (a != b) diffs.Add(what + ": null mismatch"); return false; }
        Eq(what + ".Count", a.Count, b.Count);
        return a.Count == b.Count;
    }
    public static List<string> Records(SaveFile.Data a, SaveFile.Data b) {
        diffs = new List<string>();
        Eq("level", a.level, b.level); Eq("coins", a.coins, b.coins); Eq("points", a.points, b.points);
        Eq("lastloginTime", a.lastloginTime.Ticks, b.lastloginTime.Ticks);
        Eq("lastloginTime.Kind", a.lastloginTime.Kind, b.lastloginTime.Kind);
        Eq("totalDaysPlayed", a.totalDaysPlayed, b.totalDaysPlayed); Eq("totalGamesPlayed", a.totalGamesPlayed, b.totalGamesPlayed);
        Eq("totalTapCounts", a.totalTapCounts, b.totalTapCounts); Eq("exp", a.exp, b.exp);
        Eq("totalTimeOut", a.totalTimeOut, b.totalTimeOut); Eq("rewardExp", a.rewardExp, b.rewardExp);
        Eq("rewardPoint", a.rewardPoint, b.rewardPoint); Eq("rewardCoins", a.rewardCoins, b.rewardCoins);
        Arr("rewardFragment", a.rewardFragment, b.rewardFragment); Eq("adsBonus", a.adsBonus, b.adsBonus);
        Eq("adsTimer", a.adsTimer, b.adsTimer); Arr("fragmentList", a.fragmentList, b.fragmentList);
        if (Lists("unlockGame", a.unlockGame, b.unlockGame))
            for (int i = 0; i < a.unlockGame.Count; i++) {
                var x = a.unlockGame[i]; var y = b.unlockGame[i]; var p = "unlockGame[" + i + "].";
                Eq(p + "id", x.id, y.id); Eq(p + "highScore", x.highScore, y.highScore); Eq(p + "trophies", x.trophies, y.trophies);
            }
        if (Lists("mission", a.mission, b.mission))
            for (int i = 0; i < a.mission.Count; i++) {
                var x = a.mission[i]; var y = b.mission[i]; var p = "mission[" + i + "].";
                Eq(p + "missionId", x.missionId, y.missionId); Eq(p + "gameId", x.gameId, y.gameId);
                Eq(p + "current", x.current, y.current); Eq(p + "target", x.target, y.target); Eq(p + "reward", x.reward, y.reward);
                Eq(p + "complete", x.complete, y.complete); Eq(p + "collected", x.collected, y.collected);
                Eq(p + "missionType", x.missionType, y.missionType);
            }
        if (Lists("upgrade", a.upgrade, b.upgrade))
            for (int i = 0; i < a.upgrade.Count; i++) {
                var x = a.upgrade[i]; var y = b.upgrade[i]; var p = "upgrade[" + i + "].";
                Eq(p + "id", x.id, y.id); Eq(p + "level", x.level, y.level); Arr(p + "fragmentAmount", x.fragmentAmount, y.fragmentAmount);
            }
        if (Lists("achieve", a.achieve, b.achieve))
            for (int i = 0; i < a.achieve.Count; i++) {
                var x = a.achieve[i]; var y = b.achieve[i]; var p = "achieve[" + i + "].";
                Eq(p + "id", x.id, y.id); Eq(p + "level", x.level, y.level); Eq(p + "progress", x.progress, y.progress);
                Eq(p + "complete", x.complete, y.complete);
            }
        if (a.towerData == null || b.towerData == null) { if (a.towerData != b.towerData) diffs.Add("towerData: null mismatch"); }
        else {
            var x = a.towerData; var y = b.towerData;
            Eq("towerData.life", x.life, y.life); Eq("towerData.goal", x.goal, y.goal);
            Eq("towerData.currentFloor", x.currentFloor, y.currentFloor); Eq("towerData.currentHighScore", x.currentHighScore, y.currentHighScore);
            Eq("towerData.highScoreFloor", x.highScoreFloor, y.highScoreFloor); Eq("towerData.highScorePoint", x.highScorePoint, y.highScorePoint);
            if (Lists("towerData.towerList", x.towerList, y.towerList))
                for (int i = 0; i < x.towerList.Count; i++) {
                    Eq("towerList[" + i + "].gameId", x.towerList[i].gameId, y.towerList[i].gameId);
                    Eq("towerList[" + i + "].gameReward", x.towerList[i].gameReward, y.towerList[i].gameReward);
                }
        }
        Eq("dailyMissionReset", a.dailyMissionReset, b.dailyMissionReset); Eq("bgm", a.bgm, b.bgm); Eq("sfx", a.sfx, b.sfx);
        Eq("vibration", a.vibration, b.vibration); Eq("notification", a.notification, b.notification);
        return diffs;
    }
}

public static class Peer {
    static byte[] Serialize(object o) {
        using (var s = new MemoryStream()) { new BinaryFormatter().Serialize(s, o); return s.ToArray(); }
    }

    static int Main(string[] args) {
        if (args.Length == 2 && args[0] == "write") {
            foreach (var name in Cases.Written)
                File.WriteAllBytes(Path.Combine(args[1], name + ".mono"), Serialize(Cases.Get(name)));
            return 0;
        }
        if (args.Length == 2 && args[0] == "check") {
            int bad = 0;
            foreach (var name in Cases.Checked) {
                SaveFile.Data got;
                try {
                    using (var f = File.OpenRead(Path.Combine(args[1], name + ".ours")))
                        got = (SaveFile.Data)new BinaryFormatter().Deserialize(f);
                } catch (Exception e) {
                    Console.WriteLine(name + ": cannot deserialize: " + e.Message); bad++; continue;
                }
                var diffs = Compare.Records(Cases.Get(name), got);
                foreach (var d in diffs) Console.WriteLine(name + ": " + d);
                Console.WriteLine(name + (diffs.Count == 0 ? ": equal" : ": DIFFERENT"));
                if (diffs.Count != 0) bad++;
            }
            return bad == 0 ? 0 : 1;
        }
        if (args.Length == 2 && args[0] == "bench") {
            // Decode and encode of the full record, timed the same way as our benchmark.
            int n = int.Parse(args[1]);
            var bytes = Serialize(Cases.Full(0));
            var bf = new BinaryFormatter();
            for (int i = 0; i < n / 10 + 1; i++) { using (var s = new MemoryStream(bytes)) bf.Deserialize(s); Serialize(Cases.Full(0)); }
            var rec = Cases.Full(0);
            var sw = Stopwatch.StartNew();
            for (int i = 0; i < n; i++) using (var s = new MemoryStream(bytes)) bf.Deserialize(s);
            double decode = sw.Elapsed.TotalMilliseconds * 1e6 / n;
            sw.Restart();
            for (int i = 0; i < n; i++) using (var s = new MemoryStream()) bf.Serialize(s, rec);
            double encode = sw.Elapsed.TotalMilliseconds * 1e6 / n;
            Console.WriteLine("mono_decode_ns " + decode.ToString("F0"));
            Console.WriteLine("mono_encode_ns " + encode.ToString("F0"));
            Console.WriteLine("bytes " + bytes.Length);
            return 0;
        }
        Console.Error.WriteLine("usage: Peer.exe write DIR | check DIR | bench N");
        return 2;
    }
}
