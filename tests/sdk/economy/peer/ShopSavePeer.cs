// The shop save record as the game declares it, read and written by the platform's own binary formatter,
// so that tests can check our files against it. Compiled into a module named "Assembly-CSharp".
//
//   mono Assembly-CSharp.exe describe FILE...          one line of content per file
//   mono Assembly-CSharp.exe replay DIR STEP...        runs the steps from no file, copying the file after
//                                                      step N to DIR/step-N.save; a step is
//                                                      "save:ID:RARITY:new", "save:ID:RARITY:used" or
//                                                      "remove:RARITY"
using System;
using System.Collections.Generic;
using System.IO;
using System.Runtime.Serialization.Formatters.Binary;
using System.Text;

namespace PlixExternals.PlixGameEconomics
{
    public class PlixShopScreen
    {
        public enum ItemRarity { Common = 0, Rare = 1, Epic = 2 }
    }

    [Serializable]
    public class ShopSave
    {
        public Dictionary<PlixShopScreen.ItemRarity, List<int>> UnlockedShopItems;
        public Dictionary<PlixShopScreen.ItemRarity, int> InUseItemIds;
        public PlixShopScreen.ItemRarity ActiveItemCategory;

        public ShopSave()
        {
            UnlockedShopItems = new Dictionary<PlixShopScreen.ItemRarity, List<int>>();
            InUseItemIds = new Dictionary<PlixShopScreen.ItemRarity, int>();
            foreach (PlixShopScreen.ItemRarity rarity in new[] { PlixShopScreen.ItemRarity.Common, PlixShopScreen.ItemRarity.Rare, PlixShopScreen.ItemRarity.Epic })
            {
                UnlockedShopItems.Add(rarity, new List<int>());
                InUseItemIds.Add(rarity, -1);
            }
            ActiveItemCategory = PlixShopScreen.ItemRarity.Common;
        }
    }

    public static class ShopSavePeer
    {
        static ShopSave Read(string file)
        {
            using (var stream = File.OpenRead(file))
            {
                return (ShopSave)new BinaryFormatter().Deserialize(stream);
            }
        }

        static void Write(string file, ShopSave save)
        {
            using (var stream = File.Create(file))
            {
                new BinaryFormatter().Serialize(stream, save);
            }
        }

        static string Describe(ShopSave save)
        {
            var text = new StringBuilder("unlocked");
            foreach (var pair in save.UnlockedShopItems)
            {
                text.Append(' ').Append(pair.Key).Append(":[").Append(string.Join(",", pair.Value)).Append(']');
            }
            text.Append("; in use");
            foreach (var pair in save.InUseItemIds)
            {
                text.Append(' ').Append(pair.Key).Append(':').Append(pair.Value);
            }
            return text.Append("; active ").Append(save.ActiveItemCategory).ToString();
        }

        static void Step(string file, string step)
        {
            var parts = step.Split(':');
            var save = File.Exists(file) ? Read(file) : new ShopSave();
            if (parts[0] == "save")
            {
                int id = int.Parse(parts[1]);
                var rarity = (PlixShopScreen.ItemRarity)Enum.Parse(typeof(PlixShopScreen.ItemRarity), parts[2]);
                if (parts[3] == "new") save.UnlockedShopItems[rarity].Add(id);
                save.InUseItemIds[rarity] = id;
                save.ActiveItemCategory = rarity;
            }
            else
            {
                var rarity = (PlixShopScreen.ItemRarity)Enum.Parse(typeof(PlixShopScreen.ItemRarity), parts[1]);
                save.InUseItemIds[rarity] = -1;
            }
            Write(file, save);
        }

        public static int Main(string[] args)
        {
            if (args.Length >= 1 && args[0] == "describe")
            {
                for (int i = 1; i < args.Length; ++i) Console.WriteLine(Describe(Read(args[i])));
                return 0;
            }
            if (args.Length >= 2 && args[0] == "replay")
            {
                var file = Path.Combine(args[1], "current.save");
                for (int i = 2; i < args.Length; ++i)
                {
                    Step(file, args[i]);
                    File.Copy(file, Path.Combine(args[1], "step-" + (i - 1) + ".save"), true);
                }
                return 0;
            }
            Console.Error.WriteLine("usage: describe FILE... | replay DIR STEP...");
            return 2;
        }
    }
}
