// The record as an older build wrote it: no tower record, no fragment arrays, no upgrade or
// achievement lists.
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;

namespace SaveFile {
[Serializable] public class Data {
    public uint level; public uint coins; public uint points; public DateTime lastloginTime;
    public uint totalDaysPlayed; public uint totalGamesPlayed; public uint totalTapCounts; public uint exp;
    public double totalTimeOut; public int rewardExp; public int rewardPoint; public int rewardCoins;
    public uint adsBonus; public float adsTimer;
    public List<GameRecordData> unlockGame; public List<MissionData> mission;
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

public static class OldPeer {
    static int Main(string[] args) {
        if (args.Length != 1) { Console.Error.WriteLine("usage: OldLayout.exe DIR"); return 2; }
        var d = new SaveFile.Data();
        d.level = 9; d.coins = 120; d.points = 3456; d.lastloginTime = new DateTime(636500000000000000L);
        d.totalDaysPlayed = 4; d.totalGamesPlayed = 17; d.totalTapCounts = 900; d.exp = 12000; d.totalTimeOut = 2.5;
        d.unlockGame = new List<GameRecordData>();
        d.unlockGame.Add(new GameRecordData(1));
        d.unlockGame.Add(new GameRecordData(2));
        d.unlockGame[1].highScore = 640; d.unlockGame[1].trophies = 2;
        d.mission = new List<MissionData>();
        d.mission.Add(new MissionData("d0", 2, 500, 5, MissionData.MissionType.Daily));
        d.dailyMissionReset = false;
        using (var f = File.Create(Path.Combine(args[0], "older.mono"))) new BinaryFormatter().Serialize(f, d);
        return 0;
    }
}
